#ifndef MWU_WINDOW_SAMPLE_TEXT_H
#define MWU_WINDOW_SAMPLE_TEXT_H

// What a sample box holds and how it is edited, for every toolkit: the text
// as one UTF-16 string with LF between lines and an index of where each line
// starts, the cursor and the selection, and undo. A box stays instant at a
// million lines because nothing here walks the whole text for an edit except
// to copy it, and the toolkit measures and draws only the lines on screen.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace mwu {

class SampleText {
 public:
  using Pos = std::ptrdiff_t;  // a position between two UTF-16 units

  // How an edit joins the one before it into one undo step.
  enum class Merge { None, Typing, Backspace };

  // Edits of at least this many characters are not kept for undo: a pasted or
  // cleared column would otherwise stay in memory as long as the history.
  static constexpr Pos kHistoryLimit = 1 << 20;
  // Characters of undo history kept in all; older edits are forgotten first.
  static constexpr Pos kHistoryChars = 4 * kHistoryLimit;

  // `text` with every line break (CR LF, CR, LF, U+2028, U+2029) as one LF;
  // every other character as it is.
  static std::u16string WithLfBreaks(std::u16string_view text);

  [[nodiscard]] const std::u16string& text() const { return text_; }
  [[nodiscard]] Pos size() const { return static_cast<Pos>(text_.size()); }
  // Replaces everything; the cursor goes to the start and the undo history
  // starts afresh.
  void setText(std::u16string_view text);

  [[nodiscard]] Pos lineCount() const { return static_cast<Pos>(starts_.size()); }
  [[nodiscard]] Pos lineOf(Pos position) const;
  [[nodiscard]] Pos lineStart(Pos line) const { return starts_[static_cast<std::size_t>(line)]; }
  [[nodiscard]] Pos lineEnd(Pos line) const;  // before its LF
  // The lines with the most characters, longest first: the widest lines,
  // found without measuring every line.
  [[nodiscard]] std::vector<std::size_t> longestLines() const;

  [[nodiscard]] Pos cursor() const { return cursor_; }
  [[nodiscard]] Pos anchor() const { return anchor_; }
  [[nodiscard]] Pos selectionStart() const { return cursor_ < anchor_ ? cursor_ : anchor_; }
  [[nodiscard]] Pos selectionEnd() const { return cursor_ < anchor_ ? anchor_ : cursor_; }
  [[nodiscard]] bool hasSelection() const { return cursor_ != anchor_; }
  [[nodiscard]] std::u16string selectedText() const;
  // Moves the cursor (clamped to the text); without `keepAnchor` the
  // selection goes.
  void moveCursor(Pos position, bool keepAnchor);
  void select(Pos anchor, Pos cursor);
  void selectAll() { select(0, size()); }

  // Replaces the selection with `typed` (line breaks made LF) and leaves the
  // cursor after it.
  void insert(std::u16string_view typed, Merge merge = Merge::None);
  void backspace();      // the selection, or the character before the cursor
  void deleteForward();  // the selection, or the character after the cursor
  bool undo();
  bool redo();
  [[nodiscard]] bool canUndo() const { return !undo_.empty(); }
  [[nodiscard]] bool canRedo() const { return !redo_.empty(); }

  // Neighbouring positions that never split a surrogate pair, and the ends
  // of the run of non-blank characters around a position.
  [[nodiscard]] Pos nextPosition(Pos position) const;
  [[nodiscard]] Pos previousPosition(Pos position) const;
  [[nodiscard]] Pos wordEnd(Pos position) const;
  [[nodiscard]] Pos wordStart(Pos position) const;

 private:
  struct Edit {
    Pos at;
    std::u16string removed;
    std::u16string inserted;
    Pos cursorBefore;
    Pos anchorBefore;
  };

  void replace(Pos from, Pos to, std::u16string_view inserted, Merge merge);
  void apply(Pos at, Pos removed, std::u16string_view inserted);
  void reindexLines(Pos from, Pos removed, std::u16string_view inserted);
  void remember(Edit edit, Merge merge);
  void forget();

  std::u16string text_;
  std::vector<Pos> starts_{0};  // where each line starts in text_
  Pos cursor_ = 0;
  Pos anchor_ = 0;
  std::deque<Edit> undo_;
  std::deque<Edit> redo_;
  Pos historyChars_ = 0;
  Merge lastMerge_ = Merge::None;
};

}  // namespace mwu

#endif  // MWU_WINDOW_SAMPLE_TEXT_H
