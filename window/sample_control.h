#ifndef MWU_WINDOW_SAMPLE_CONTROL_H
#define MWU_WINDOW_SAMPLE_CONTROL_H

// What a sample box does, for every toolkit: between the text (SampleText)
// and a toolkit's widget, as a text control stands between a document and
// its editor widget. It carries out the box's commands (moves, edits, the
// clipboard's), typing and pasting, the mouse's clicks and drags, and says
// what its menu holds; it keeps the x that Up and Down hold to and the
// widest line's width. A widget decodes its toolkit's keys into commands,
// measures characters, draws, and tells screen readers what changed, through
// the Host it hands the control.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "window/sample_text.h"

namespace mwu {

class SampleControl {
 public:
  using Pos = SampleText::Pos;

  enum class Command {
    // Moves of the cursor; extended, they move the selection's end.
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    NextLine,
    PreviousLine,
    NextPage,
    PreviousPage,
    LineStart,
    LineEnd,
    DocumentStart,
    DocumentEnd,
    // Edits.
    Backspace,
    DeleteForward,
    DeleteWordBackward,
    DeleteWordForward,
    DeleteSelection,
    NewLine,
    // From here on, the keys a box takes before its window's shortcuts.
    SelectAll,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    // Removes the lines that hold no digit at all (blank lines, "NA",
    // headings), which would be read as 0, as one undoable edit. Lines
    // partly read ("12.5kg", "1,5") stay.
    LeaveOutNonNumbers,
  };

  // What the control needs of its widget.
  class Host {
   public:
    // The width of `characters` (one character, or a surrogate pair) in the
    // box's font, without kerning.
    virtual double measure(std::u16string_view characters) = 0;
    // The view scrolled: scroll bars, caret and paint.
    virtual void scrolled() = 0;
    // The text changed: bring the view up to date and tell screen readers.
    virtual void edited() = 0;
    // The cursor or the selection moved from `cursor` and `anchor`.
    virtual void cursorMoved(Pos cursor, Pos anchor) = 0;
    // A step could not get the memory it needed; the text is as it was.
    // `pastedLines` as for paste's count, 0 for another edit.
    virtual void ranOutOfMemory(long long pastedLines) = 0;
    // A long step begins or ends (one at a time): the wait cursor.
    virtual void busy(bool on) = 0;
    virtual void copyToClipboard(std::u16string_view text) = 0;
    [[nodiscard]] virtual bool clipboardHasText() const = 0;
    // Reads the clipboard's text and hands it to paste().
    virtual void pasteFromClipboard() = 0;
    // How many removed characters an edit keeps for screen readers (see
    // SampleText::setChangeTextLimit).
    [[nodiscard]] virtual Pos changeTextLimit() const = 0;

   protected:
    ~Host() = default;
  };

  // `redoShortcut` is the platform's key for Redo, as the menu shows it
  // ("Ctrl+Y", "Ctrl+Shift+Z"); Ctrl+Y and Ctrl+Shift+Z both redo everywhere.
  SampleControl(Host& host, const char* redoShortcut) : host_(host), redoShortcut_(redoShortcut) {
    ascii_.fill(-1);
  }

  [[nodiscard]] const SampleText& text() const { return text_; }

  // Carries out `command`; `extend` keeps the anchor of a move.
  void run(Command command, bool extend = false);
  // Typed characters replace the selection; typing runs merge into one undo
  // step.
  void type(std::u16string_view typed);
  // What a key typed: CR or LF (Enter) starts a line, BS is Backspace,
  // other control characters belong to keys, not text, and the rest is
  // typed. False when nothing of it was taken.
  bool typeKey(std::u16string_view typed);
  // Pasted text replaces the selection, without a byte-order mark (U+FEFF)
  // at its start; returns the lines pasted (0 for no text; a last line
  // without a line break counts).
  long long paste(std::u16string_view pasted);
  static long long LinesOf(std::u16string_view pasted);
  void setText(std::u16string_view text);
  // Replaces `start` to `end` with `text` as one undoable edit.
  void replace(Pos start, Pos end, std::u16string_view text);
  void select(Pos anchor, Pos cursor);

  // The mouse: a press at `position` (with Shift, `extend`), a drag to it,
  // and a double-click, which selects the word there.
  void press(Pos position, bool extend);
  void drag(Pos position);
  void doubleClick(Pos position);

  // x of `position` from the start of its line, and the position on `line`
  // nearest to `x`; the widest line's width.
  double xAt(Pos position);
  Pos positionAtX(Pos line, double x);
  [[nodiscard]] double widestLine() const { return widestLine_; }
  // The width of the character at `position` when it starts at `x`, as
  // measured once per character and font: a surrogate pair whole at its
  // first half, its second half 0 wide; a tab reaches to the next tab stop.
  double advance(Pos position, double x);
  // After a change of font: every width measured again, tab stops every
  // `tabStop` pixels.
  void fontChanged(double tabStop);

  // The view: the text area's size and a line's height, in pixels; the line
  // at its top and how far it is scrolled to the right. Positions and
  // rectangles below are in the text area's coordinates.
  void setViewport(double width, double height, double lineHeight);
  [[nodiscard]] Pos firstLine() const { return firstLine_; }
  [[nodiscard]] double scrolledX() const { return scrolledX_; }
  // Whole lines in view (at least one), and the farthest the view scrolls.
  [[nodiscard]] Pos visibleLines() const;
  [[nodiscard]] Pos lastFirstLine() const;
  [[nodiscard]] double lastScrolledX() const;
  // Scrolls, within the text; the host hears of it when the view moved.
  void scrollTo(Pos line, double x);
  // A scroll bar's steps: a line (sideways, sidewaysStep) or a page back or
  // forward, or to either end.
  enum class Scroll { LineBack, LineForward, PageBack, PageForward, Start, End };
  void scroll(bool sideways, Scroll step);
  [[nodiscard]] double sidewaysStep();
  // What a scroll bar shows: the view's place from 0 to `last`, and the page.
  struct Bar {
    long long last, page, value;
  };
  [[nodiscard]] Bar bar(bool sideways) const;
  // Scrolls so that `position` is in view, a quarter of the width beyond it
  // sideways.
  void ensureVisible(Pos position);
  [[nodiscard]] Pos positionAt(double x, double y);
  struct Rect {
    double left, top, width, height;
  };
  // The cell of the character at `position` (1 wide at a line's end), and
  // the caret's line there.
  [[nodiscard]] Rect characterRect(Pos position);
  [[nodiscard]] Rect caretRect(Pos position);
  // From the start of the first line in view to the end of the last.
  [[nodiscard]] SampleText::Range visibleRange() const;

  // What to paint: per line in view, the selection's band on it (its line
  // break drawn 4 pixels wide), if any and if `selection` shows, and the
  // pieces of text from just left of the view to just right of it, each
  // drawn from its x: a piece ends at a tab (a gap) and where the selection
  // begins or ends.
  struct Piece {
    Pos from, to;
    double x;
    bool selected;
  };
  struct Run {
    Pos line;
    double top;
    bool band;
    double bandLeft, bandRight;
    std::vector<Piece> pieces;
  };
  [[nodiscard]] std::vector<Run> runs(bool selection);

  // The box's context menu: its entries in order, a separator where the
  // label is null.
  struct MenuEntry {
    const char* label;  // with & before the access key
    Command command;
    bool enabled;
    const char* shortcut;  // as "Ctrl+Z"
  };
  [[nodiscard]] std::vector<MenuEntry> menu() const;
  // Whether some line of the text holds no digit (LeaveOutNonNumbers has
  // something to do).
  [[nodiscard]] bool hasNonNumberLines() const;

 private:
  template <typename Edit>
  void edit(Pos size, Edit change, long long pastedLines = 0);
  void afterEdit(Pos linesBefore);
  // After an edit or a change of font: widths and the view brought up to
  // date.
  void remeasure(Pos linesBefore);
  void measureWidest(Pos linesBefore);
  double asciiWidth(char16_t c);  // measured once per font
  void moveTo(Pos position, bool extend);
  void toLine(Pos line, bool extend);
  void leaveOutNonNumbers();

  Host& host_;
  const char* redoShortcut_;
  SampleText text_;
  double goalX_ = -1;  // the x Up and Down keep to while they repeat
  double widestLine_ = 0;
  Pos widestAt_ = -1;  // a line that wide
  double width_ = 1, height_ = 1, lineHeight_ = 1;
  Pos firstLine_ = 0;
  double scrolledX_ = 0;
  LineWalk<double> walk_;
  std::array<double, 128> ascii_{};              // measured widths, -1 for unmeasured
  std::unordered_map<char32_t, double> others_;  // a pair's halves as one key
  double tabStop_ = 80;
};

}  // namespace mwu

#endif  // MWU_WINDOW_SAMPLE_CONTROL_H
