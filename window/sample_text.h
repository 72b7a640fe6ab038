#ifndef MWU_WINDOW_SAMPLE_TEXT_H
#define MWU_WINDOW_SAMPLE_TEXT_H

// What a sample box holds and how it is edited, for every toolkit: the text
// as one UTF-16 string with LF between lines and an index of where each line
// starts, the cursor and the selection, and undo. An edit that runs out of
// memory throws std::bad_alloc and leaves the text as it was (its undo
// history may be forgotten). A box stays instant at a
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

  // An edit of at least this many characters (a pasted, cleared or replaced
  // column) is a big one: it is always undoable, but only as the one step
  // that undo keeps before it, so that however often a column is replaced,
  // memory holds no more than the text and one replaced column.
  static constexpr Pos kBigEdit = 1 << 20;
  // Characters of undo history kept for ordinary edits; older ones are
  // forgotten first.
  static constexpr Pos kHistoryChars = 4 * kBigEdit;

  // `text` with every line break (CR LF, CR, LF, U+2028, U+2029) as one LF;
  // every other character as it is.
  static std::u16string WithLfBreaks(std::u16string_view text);

  [[nodiscard]] const std::u16string& text() const { return text_; }
  [[nodiscard]] Pos size() const { return static_cast<Pos>(text_.size()); }
  // Replaces everything; the cursor goes to the start and the undo history
  // starts afresh.
  void setText(std::u16string_view text);

  [[nodiscard]] Pos lineCount() const { return static_cast<Pos>(starts_.size()); }
  // The values COMPUTE reads from the text: its lines, but for an empty last
  // one.
  [[nodiscard]] Pos valueCount() const {
    return lineCount() - (text_.empty() || text_.back() == u'\n' ? 1 : 0);
  }
  [[nodiscard]] Pos lineOf(Pos position) const;
  [[nodiscard]] Pos lineStart(Pos line) const { return starts_[static_cast<std::size_t>(line)]; }
  [[nodiscard]] Pos lineEnd(Pos line) const;  // before its LF
  // A position as it counts in the text with CR LF between lines (as an
  // edit box counts), and back; a position inside a CR LF or past the end
  // is the nearest line end before it.
  [[nodiscard]] Pos withCrLf(Pos position) const { return position + lineOf(position); }
  [[nodiscard]] Pos fromCrLf(Pos position) const;
  [[nodiscard]] Pos sizeWithCrLf() const { return size() + lineCount() - 1; }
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
  // The selection, or from the cursor back to the start of its word (Ctrl+
  // Backspace), or on to the start of the next word (Ctrl+Delete).
  void deleteWordBackward();
  void deleteWordForward();
  bool undo();
  bool redo();
  [[nodiscard]] bool canUndo() const { return !undo_.empty(); }
  [[nodiscard]] bool canRedo() const { return !redo_.empty(); }
  // Characters that undo and redo hold, big steps included.
  [[nodiscard]] Pos heldChars() const;

  // Neighbouring positions that never split a surrogate pair, and the ends
  // of the run of non-blank characters around a position.
  [[nodiscard]] Pos nextPosition(Pos position) const;
  [[nodiscard]] Pos previousPosition(Pos position) const;
  [[nodiscard]] Pos wordEnd(Pos position) const;
  [[nodiscard]] Pos wordStart(Pos position) const;

  // The units a screen reader reads and moves by; a paragraph is a line.
  enum class Unit { Character, Word, Line, Document };
  struct Range {
    Pos start;
    Pos end;
    friend bool operator==(const Range&, const Range&) = default;
  };
  // The unit that holds the character at `position`: one character (a
  // surrogate pair is one); a word, which is a run of non-blank characters
  // with the blanks after it up to the next word or line break, the line
  // break included (leading blanks of a line are a word of their own); a line
  // with its line break; or the whole text. At the end of the text, the unit
  // that holds the last character, unless that is a line break: then the
  // empty unit at the end.
  [[nodiscard]] Range unitAt(Pos position, Unit unit) const;
  // The nearest start of a unit after `position` (the text's end if none),
  // and before it (0 if none).
  [[nodiscard]] Pos nextBoundary(Pos position, Unit unit) const;
  [[nodiscard]] Pos previousBoundary(Pos position, Unit unit) const;
  // The characters of `range`, clamped to the text.
  [[nodiscard]] std::u16string_view textOf(Range range) const;
  // Steps `count` unit boundaries from `position` (back when negative) and
  // says in `made` how many it made; it stops at the text's ends.
  [[nodiscard]] Pos step(Pos position, Unit unit, int count, int* made) const;
  // `range` moved by `count` units, as a screen reader moves a range: an
  // empty one as a caret does; one that spans text as whole units from the
  // start of its first, never onto the empty end of the text.
  [[nodiscard]] Range moved(Range range, Unit unit, int count, int* made) const;
  // The first (or, `backward`, the last) place within `range` that holds
  // `wanted`, letter case aside when `ignoreCase`; empty at `range.end` when
  // there is none.
  [[nodiscard]] Range find(Range range, std::u16string_view wanted, bool backward,
                           bool ignoreCase) const;

  // What the last edit did: `removed` characters at `at` gave way to
  // `inserted` ones. `removedText` holds the first of the removed characters,
  // at most as many as setChangeTextLimit allows (none unless asked: copying
  // them costs time that only a listening screen reader needs).
  struct Change {
    Pos at = 0;
    Pos removed = 0;
    Pos inserted = 0;
    std::u16string removedText;
  };
  [[nodiscard]] const Change& lastChange() const { return change_; }
  void setChangeTextLimit(Pos limit) { changeTextLimit_ = limit; }

 private:
  // One step of undo or redo. It holds only the text that is not in the box:
  // an undo step what the edit removed, a redo step what it inserted; the
  // other side is in the box, and is taken out of it when the step is used.
  struct Edit {
    Pos at;
    Pos removed;   // characters
    Pos inserted;  // characters
    std::u16string held;
    Pos cursorBefore;
    Pos anchorBefore;
    [[nodiscard]] bool big() const { return removed + inserted >= kBigEdit; }
  };

  void replace(Pos from, Pos to, std::u16string inserted, Merge merge);
  // `inserted` is taken over, not copied, when it replaces the whole text.
  void apply(Pos at, Pos removed, std::u16string&& inserted);
  [[nodiscard]] Change makeChange(Pos at, Pos removed, Pos inserted) const;
  [[nodiscard]] bool isWordBoundary(Pos position) const;
  void remember(Edit edit, Merge merge);
  void keep(Edit edit, Merge merge);
  void forget();
  // Undoes or redoes the last step of `from`, and keeps it in `to`.
  bool swapStep(std::deque<Edit>& from, std::deque<Edit>& to);

  std::u16string text_;
  std::vector<Pos> starts_{0};  // where each line starts in text_
  Pos cursor_ = 0;
  Pos anchor_ = 0;
  std::deque<Edit> undo_;
  std::deque<Edit> redo_;
  Pos historyChars_ = 0;
  Merge lastMerge_ = Merge::None;
  Change change_;
  Pos changeTextLimit_ = 0;
};

// The most characters a screen reader is handed at once as a box's value or
// as the text of one change: a million-line column is read by line, not
// whole.
inline constexpr SampleText::Pos kReadAloudChars = 1 << 20;

// Turns positions on a line into x and back for a toolkit that measures one
// character at a time: `advance(p, x)` is the width of the character at p
// when it starts at x (a tab reaches to the next tab stop). It
// remembers the last position it measured, and measuring further along the
// same line goes on from there, so a megabyte line is walked once, not for
// every paint. `forget` after an edit or a change of font.
template <typename X>
class LineWalk {
 public:
  using Pos = SampleText::Pos;

  // x of `position` from the start of its line.
  template <typename Advance>
  X xAt(const SampleText& text, Pos position, Advance advance) {
    const Pos start = text.lineStart(text.lineOf(position));
    Pos p = start;
    X x{};
    if (position_ >= start && position_ <= position) {
      p = position_;
      x = x_;
    }
    for (; p < position; ++p) x += advance(p, x);
    position_ = position;
    x_ = x;
    return x;
  }

  // The position on `line` nearest to `x`, never inside a surrogate pair.
  template <typename Advance>
  Pos positionAtX(const SampleText& text, Pos line, X x, Advance advance) {
    const Pos start = text.lineStart(line);
    const Pos end = text.lineEnd(line);
    Pos p = start;
    X at{};
    if (position_ >= start && position_ <= end && x_ <= x) {
      p = position_;
      at = x_;
    }
    while (p < end) {
      // A surrogate pair is one step.
      const bool pair =
          p + 1 < end && (text.text()[static_cast<std::size_t>(p) + 1] & 0xFC00) == 0xDC00;
      const X first = advance(p, at);
      const X width = pair ? first + advance(p + 1, at + first) : first;
      if (at + width / 2 > x) break;
      at += width;
      p += pair ? 2 : 1;
    }
    position_ = p;
    x_ = at;
    return p;
  }

  void forget() { position_ = -1; }

 private:
  Pos position_ = -1;
  X x_{};
};

// The width of a tab that starts at x: to the next multiple of `stop`, as
// text boxes draw a tab.
template <typename X>
X TabAdvance(X x, X stop) {
  const X past = x - static_cast<X>(static_cast<long long>(x / stop)) * stop;
  return stop - past;
}

}  // namespace mwu

#endif  // MWU_WINDOW_SAMPLE_TEXT_H
