/*
 * Holds the editing and viewing logic of a sample's text box, working through a host that measures
 * text, shows the busy cursor, owns the clipboard and hears of changes. Each edit goes through
 * edit, which runs the SampleText change and reports running out of memory. Otherwise afterEdit
 * measures the widest line again, re-clamps the scroll, keeps the cursor in view and tells the
 * host. The view is kept as a first line and a horizontal offset in pixels, which scrollTo clamps.
 * Character widths are measured once and cached; walk_ maps positions to x and back. Cursor moves
 * go through select, so the host hears the old cursor and anchor.
 */
#include "window/sample_control.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace mwu {

namespace {

// Edits of this many characters show the wait cursor.
constexpr SampleText::Pos kBusyChars = 100'000;

}  // namespace

long long SampleControl::LinesOf(std::u16string_view pasted) {
  // For example, "a\nb" and "a\nb\n" both count 2 lines, and "" counts 0.
  const auto breaks = std::count(pasted.begin(), pasted.end(), u'\n');
  return breaks + (pasted.empty() || pasted.back() == u'\n' ? 0 : 1);
}

// Runs `change` on the text, with the wait cursor for a big one; a change
// that runs out of memory leaves the text as it was and says so.
template <typename Edit>
void SampleControl::edit(Pos size, Edit change, long long pastedLines) {
  // `size` is the characters inserted plus those replaced, so both big pastes and big deletions
  // can reach the threshold.
  const bool busy = size >= kBusyChars;
  if (busy) host_.busy(true);
  // Taken before the change so measureWidest can tell whether the line count changed.
  const Pos linesBefore = text_.lineCount();
  try {
    // The limit is read from the host anew for every edit.
    text_.setChangeTextLimit(host_.changeTextLimit());
    change();
  } catch (const std::bad_alloc&) {
    // The wait cursor goes before the host reports. afterEdit is skipped, so nothing is measured
    // again and the host hears of no edit.
    if (busy) host_.busy(false);
    host_.ranOutOfMemory(pastedLines);
    return;
  }
  if (busy) host_.busy(false);
  afterEdit(linesBefore);
}

void SampleControl::afterEdit(Pos linesBefore) {
  remeasure(linesBefore);
  host_.edited();
}

void SampleControl::remeasure(Pos linesBefore) {
  // Positions cached by walk_ may be stale after the change. Clearing goalX_ makes the next Up or
  // Down start from the cursor's own x.
  walk_.forget();
  goalX_ = -1;
  measureWidest(linesBefore);
  // Called with the current values only to re-clamp them to the new text and width.
  scrollTo(firstLine_, scrolledX_);  // what the change put out of range
  ensureVisible(text_.cursor());
}

// An edit within one line, as typing is, changes only that line's width;
// after any other, the lines with the most characters are measured again.
void SampleControl::measureWidest(Pos linesBefore) {
  const SampleText::Change& change = text_.lastChange();
  const Pos line = text_.lineOf(change.at);
  // Fast path: the line count is unchanged, and the change starts and ends on one line. If the
  // edited line is now at least as wide as the widest, it becomes the widest. If it was not the
  // widest, nothing else changed. Only when the widest line itself shrank, or no widest is known
  // (-1), does it fall through to a full measure.
  if (widestAt_ >= 0 && linesBefore == text_.lineCount() &&
      line == text_.lineOf(change.at + change.inserted)) {
    const double width = xAt(text_.lineEnd(line));
    if (width >= widestLine_) {
      widestLine_ = width;
      widestAt_ = line;
      return;
    }
    if (line != widestAt_) return;
  }
  widestLine_ = 0;
  widestAt_ = -1;
  // Only the lines with the most characters are measured, and the widest of those in pixels is
  // kept.
  for (const std::size_t longest : text_.longestLines()) {
    const double width = xAt(text_.lineEnd(static_cast<Pos>(longest)));
    if (widestAt_ < 0 || width > widestLine_) {
      widestLine_ = width;
      widestAt_ = static_cast<Pos>(longest);
    }
    walk_.forget();
  }
}

void SampleControl::setViewport(double width, double height, double lineHeight) {
  // Each size is at least 1, so dividing by lineHeight_ is defined and there is always at least
  // one visible line.
  width_ = std::max(1.0, width);
  height_ = std::max(1.0, height);
  lineHeight_ = std::max(1.0, lineHeight);
  scrollTo(firstLine_, scrolledX_);
}

SampleControl::Pos SampleControl::visibleLines() const {
  // Counts whole lines only: a height of 95 with lines of 20 gives 4.
  return std::max<Pos>(1, static_cast<Pos>(height_ / lineHeight_));
}

SampleControl::Pos SampleControl::lastFirstLine() const {
  // For example, 10 lines with 4 visible give 6.
  return std::max<Pos>(0, text_.lineCount() - visibleLines());
}

double SampleControl::lastScrolledX() const {
  // For example, a widest line of 300.5 in a width of 200 gives ceil(102.5) = 103.
  return std::max(0.0, std::ceil(widestLine_ + 2 - width_));
}

void SampleControl::scrollTo(Pos line, double x) {
  line = std::clamp<Pos>(line, 0, lastFirstLine());
  x = std::clamp(x, 0.0, lastScrolledX());
  // The host hears of a scroll only when a value actually changed.
  if (line == firstLine_ && x == scrolledX_) return;
  firstLine_ = line;
  scrolledX_ = x;
  host_.scrolled();
}

double SampleControl::sidewaysStep() { return 4 * asciiWidth(u'0'); }

void SampleControl::scroll(bool sideways, Scroll step) {
  // Sideways, a page is the width in whole pixels and a line is four widths of '0'; vertically
  // they are the visible lines and 1.
  const double page = sideways ? std::floor(width_) : static_cast<double>(visibleLines());
  const double line = sideways ? sidewaysStep() : 1;
  double at = sideways ? scrolledX_ : static_cast<double>(firstLine_);
  switch (step) {
    case Scroll::LineBack:
      at -= line;
      break;
    case Scroll::LineForward:
      at += line;
      break;
    case Scroll::PageBack:
      at -= page;
      break;
    case Scroll::PageForward:
      at += page;
      break;
    case Scroll::Start:
      at = 0;
      break;
    case Scroll::End:
      at = sideways ? lastScrolledX() : static_cast<double>(lastFirstLine());
      break;
  }
  if (sideways) {
    scrollTo(firstLine_, at);
  } else {
    // The cast truncates the line number; scrollTo clamps any value outside the range.
    scrollTo(static_cast<Pos>(at), scrolledX_);
  }
}

SampleControl::Bar SampleControl::bar(bool sideways) const {
  if (sideways) {
    // Sideways figures are in pixels and vertical ones in lines. Each gives, in order, the
    // farthest scroll position, the page size and the current position.
    return {static_cast<long long>(std::ceil(lastScrolledX())), static_cast<long long>(width_),
            std::llround(scrolledX_)};
  }
  return {lastFirstLine(), visibleLines(), firstLine_};
}

void SampleControl::ensureVisible(Pos position) {
  const Pos line = text_.lineOf(position);
  Pos top = firstLine_;
  if (line < top) top = line;
  // Vertically the view moves only as far as needed to show the line.
  if (line >= top + visibleLines()) top = line - visibleLines() + 1;
  const double x = std::round(xAt(position));
  const double quarter = std::floor(std::floor(width_) / 4);
  double scrolled = scrolledX_;
  if (x < scrolled) scrolled = std::max(0.0, x - quarter);
  // Horizontally, once the cursor leaves the view, the view jumps so that a quarter of the width
  // lies beyond it. With width 400, x 700 and scrolled 200: 700 > 599, so scrolled becomes 700 −
  // 400 + 100 = 400. Leaving to the left with x 50 gives max(0, −50) = 0.
  if (x > scrolled + width_ - 1) scrolled = x - std::floor(width_) + quarter;
  scrollTo(top, scrolled);
}

SampleControl::Pos SampleControl::positionAt(double x, double y) {
  const Pos line = std::clamp<Pos>(firstLine_ + static_cast<Pos>(std::floor(y / lineHeight_)), 0,
                                   text_.lineCount() - 1);
  return positionAtX(line, x + scrolledX_);
}

SampleControl::Rect SampleControl::characterRect(Pos position) {
  const Pos line = text_.lineOf(position);
  const double x = xAt(position);
  // At a line end there is no next character, so the rectangle is 1 pixel wide.
  const double next = position < text_.lineEnd(line) ? xAt(text_.nextPosition(position)) : x + 1;
  return {x - scrolledX_, static_cast<double>(line - firstLine_) * lineHeight_,
          std::max(1.0, next - x), lineHeight_};
}

SampleControl::Rect SampleControl::caretRect(Pos position) {
  Rect r = characterRect(position);
  r.width = 1;
  return r;
}

SampleText::Range SampleControl::visibleRange() const {
  const Pos last = std::min<Pos>(text_.lineCount() - 1, firstLine_ + visibleLines() - 1);
  return {text_.lineStart(firstLine_), text_.lineEnd(last)};
}

std::vector<SampleControl::Run> SampleControl::runs(bool selection) {
  std::vector<Run> runs;
  // One line past the visible count, for a line shown only in part at the bottom.
  const Pos last = std::min<Pos>(text_.lineCount() - 1, firstLine_ + visibleLines());
  const Pos selFrom = text_.selectionStart();
  const Pos selTo = text_.selectionEnd();
  const std::u16string& all = text_.text();
  for (Pos line = firstLine_; line <= last; ++line) {
    Run run{line, static_cast<double>(line - firstLine_) * lineHeight_, false, 0, 0, {}};
    const Pos start = text_.lineStart(line);
    const Pos end = text_.lineEnd(line);
    // Widened by one character each side, so characters cut by either edge are still drawn.
    Pos from = positionAtX(line, scrolledX_);
    if (from > start) from = text_.previousPosition(from);
    const Pos to = std::min(end, text_.nextPosition(positionAtX(line, scrolledX_ + width_)));
    // The selection runs past this line's end, so the band grows by 4 pixels to show the selected
    // break.
    const bool breakSelected = selFrom <= end && selTo > end;  // the line break itself
    if (selection && (std::max(selFrom, start) < std::min(selTo, end) || breakSelected)) {
      run.bandLeft = xAt(std::max({selFrom, start, from})) - scrolledX_;
      run.bandRight =
          xAt(std::max(std::min(selTo, end), from)) - scrolledX_ + (breakSelected ? 4 : 0);
      run.band = run.bandRight > run.bandLeft;
    }
    const Pos a = std::clamp(selFrom, from, to);
    const Pos b = std::clamp(selTo, from, to);
    // Splits the line into before, selected and after. Without a band the first two parts are
    // empty, and every piece goes in the third, unselected part.
    const Pos bounds[] = {from, run.band ? a : from, run.band ? b : from, to};
    for (int part = 0; part < 3; ++part) {
      for (Pos p = bounds[part]; p < bounds[part + 1];) {
        Pos q = p;
        while (q < bounds[part + 1] && all[static_cast<std::size_t>(q)] != u'\t') ++q;
        if (q > p) run.pieces.push_back({p, q, xAt(p) - scrolledX_, part == 1});
        p = q + 1;  // past the tab
      }
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

void SampleControl::fontChanged(double tabStop) {
  tabStop_ = std::max(1.0, tabStop);
  // The cached widths belong to the old font. widestAt_ -1, with linesBefore -1, forces a full
  // measure of the widest line.
  ascii_.fill(-1);
  others_.clear();
  widestAt_ = -1;
  // The text is as it was: the view changes, and screen readers hear of no
  // edit.
  remeasure(-1);
  host_.scrolled();
}

double SampleControl::asciiWidth(char16_t c) {
  // Each ASCII character is measured once, on first use; -1 marks it as not yet measured.
  if (ascii_[c] < 0) ascii_[c] = host_.measure({&c, 1});
  return ascii_[c];
}

double SampleControl::advance(Pos position, double x) {
  const std::u16string& text = text_.text();
  const auto at = static_cast<std::size_t>(position);
  const char16_t c = text[at];
  if (c == u'\t') return TabAdvance(x, tabStop_);
  if (c < 128) return asciiWidth(c);
  // A low surrogate adds no width: it is measured together with the high surrogate before it,
  // keyed as high << 16 | low. A high surrogate at the end of the text is measured alone.
  if ((c & 0xFC00) == 0xDC00) return 0;
  const bool pair = (c & 0xFC00) == 0xD800 && at + 1 < text.size();
  const char32_t key = pair ? (char32_t(c) << 16) | text[at + 1] : c;
  const auto it = others_.find(key);
  if (it != others_.end()) return it->second;
  return others_[key] = host_.measure(std::u16string_view(text).substr(at, pair ? 2 : 1));
}

void SampleControl::setText(std::u16string_view text) {
  // Counts the new text plus the old, since all of it is replaced.
  edit(static_cast<Pos>(text.size()) + text_.size(), [&] { text_.setText(text); });
}

void SampleControl::replace(Pos start, Pos end, std::u16string_view text) {
  // Selecting first makes the insert replace exactly start to end.
  text_.select(start, end);
  edit(static_cast<Pos>(text.size()) + text_.selectionEnd() - text_.selectionStart(),
       [&] { text_.insert(text); });
}

void SampleControl::type(std::u16string_view typed) {
  edit(static_cast<Pos>(typed.size()) + text_.selectionEnd() - text_.selectionStart(),
       [&] { text_.insert(typed, SampleText::Merge::Typing); });
}

bool SampleControl::typeKey(std::u16string_view typed) {
  // Enter as either code, and backspace, become commands. Other text is typed only when it holds
  // no control characters (below 0x20, or 0x7F to 0x9F). Anything else returns false, so the
  // caller can handle it.
  if (typed == u"\r" || typed == u"\n") {
    run(Command::NewLine);
  } else if (typed == u"\b") {
    run(Command::Backspace);
  } else if (!typed.empty() && std::none_of(typed.begin(), typed.end(), [](char16_t c) {
               return c < 0x20 || (c >= 0x7F && c < 0xA0);
             })) {
    type(typed);
  } else {
    return false;
  }
  return true;
}

long long SampleControl::paste(std::u16string_view pasted) {
  // A byte-order mark that a program put before the text is no part of it:
  // kept, it would make the first value unreadable.
  if (!pasted.empty() && pasted.front() == u'\uFEFF') pasted.remove_prefix(1);
  const long long lines = LinesOf(pasted);
  // The lines are counted after the mark is dropped; an empty paste makes no edit and gives 0.
  if (pasted.empty()) return 0;
  edit(
      static_cast<Pos>(pasted.size()), [&] { text_.insert(pasted); }, lines);
  return lines;
}

void SampleControl::select(Pos anchor, Pos cursor) {
  // Taken before the change so the host can tell where the cursor was.
  const Pos oldCursor = text_.cursor();
  const Pos oldAnchor = text_.anchor();
  text_.select(anchor, cursor);
  ensureVisible(text_.cursor());
  host_.cursorMoved(oldCursor, oldAnchor);
}

void SampleControl::moveTo(Pos position, bool extend) {
  goalX_ = -1;
  select(extend ? text_.anchor() : position, position);
}

// Up and Down keep to the x the first of them started from.
void SampleControl::toLine(Pos line, bool extend) {
  // Set only by the first Up or Down. moveTo clears it, so it is put back afterwards for the next
  // one.
  if (goalX_ < 0) goalX_ = xAt(text_.cursor());
  const double goal = goalX_;
  moveTo(positionAtX(std::clamp<Pos>(line, 0, text_.lineCount() - 1), goal), extend);
  goalX_ = goal;
}

double SampleControl::xAt(Pos position) {
  return walk_.xAt(text_, position, [this](Pos p, double x) { return advance(p, x); });
}

SampleControl::Pos SampleControl::positionAtX(Pos line, double x) {
  return walk_.positionAtX(text_, line, x, [this](Pos p, double at) { return advance(p, at); });
}

void SampleControl::run(Command command, bool extend) {
  const Pos cursor = text_.cursor();
  const Pos line = text_.lineOf(cursor);
  const Pos selected = text_.selectionEnd() - text_.selectionStart();
  switch (command) {
    case Command::NextChar:
      // Without Shift, Right ends a selection at its end.
      moveTo(extend || !text_.hasSelection() ? text_.nextPosition(cursor) : text_.selectionEnd(),
             extend);
      break;
    case Command::PreviousChar:
      moveTo(
          extend || !text_.hasSelection() ? text_.previousPosition(cursor) : text_.selectionStart(),
          extend);
      break;
    case Command::NextWord:
      moveTo(text_.wordEnd(cursor), extend);
      break;
    case Command::PreviousWord:
      moveTo(text_.wordStart(cursor), extend);
      break;
    case Command::NextLine:
      if (line + 1 < text_.lineCount()) {
        toLine(line + 1, extend);
      } else {
        moveTo(text_.size(), extend);
      }
      break;
    case Command::PreviousLine:
      if (line > 0) {
        toLine(line - 1, extend);
      } else {
        moveTo(0, extend);
      }
      break;
    case Command::NextPage:
    case Command::PreviousPage: {
      // The view scrolls a page first, then the cursor moves a page. toLine clamps to the text, so
      // a page from near the end stops on the last line.
      const Pos page = command == Command::NextPage ? visibleLines() : -visibleLines();
      scrollTo(firstLine_ + page, scrolledX_);
      toLine(line + page, extend);
      break;
    }
    case Command::LineStart:
      moveTo(text_.lineStart(line), extend);
      break;
    case Command::LineEnd:
      moveTo(text_.lineEnd(line), extend);
      break;
    case Command::DocumentStart:
      moveTo(0, extend);
      break;
    case Command::DocumentEnd:
      moveTo(text_.size(), extend);
      break;
    case Command::SelectAll:
      // Told to screen readers as a move from the start.
      text_.select(0, 0);
      select(0, text_.size());
      break;
    case Command::Backspace:
      edit(0, [this] { text_.backspace(); });
      break;
    case Command::DeleteForward:
      edit(selected, [this] { text_.deleteForward(); });
      break;
    case Command::DeleteWordBackward:
      edit(0, [this] { text_.deleteWordBackward(); });
      break;
    case Command::DeleteWordForward:
      edit(0, [this] { text_.deleteWordForward(); });
      break;
    case Command::DeleteSelection:
      // Delete does nothing without a selection.
      if (text_.hasSelection()) edit(selected, [this] { text_.insert({}); });
      break;
    case Command::NewLine:
      edit(selected, [this] { text_.insert(u"\n"); });
      break;
    case Command::Undo:
      edit(0, [this] { text_.undo(); });
      break;
    case Command::Redo:
      edit(0, [this] { text_.redo(); });
      break;
    case Command::Cut:
      // Cut copies the text before removing it, and does nothing without a selection.
      if (!text_.hasSelection()) break;
      host_.copyToClipboard(text_.selectedText());
      edit(selected, [this] { text_.insert({}); });
      break;
    case Command::Copy:
      if (text_.hasSelection()) host_.copyToClipboard(text_.selectedText());
      break;
    case Command::Paste:
      host_.pasteFromClipboard();
      break;
    case Command::LeaveOutNonNumbers:
      leaveOutNonNumbers();
      break;
  }
}

namespace {

bool HasDigit(std::u16string_view line) {
  return std::any_of(line.begin(), line.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

bool SampleControl::hasNonNumberLines() const {
  // Only lines below valueCount are checked.
  for (Pos line = 0; line < text_.valueCount(); ++line) {
    if (!HasDigit(text_.textOf({text_.lineStart(line), text_.lineEnd(line)}))) return true;
  }
  return false;
}

// One replacement, from the first line left out to the end of the last,
// by the lines kept between them; the cursor stays on the text it was on,
// or goes to the start of the line after one left out.
void SampleControl::leaveOutNonNumbers() {
  const Pos values = text_.valueCount();
  Pos first = -1;
  Pos last = -1;
  for (Pos line = 0; line < values; ++line) {
    if (HasDigit(text_.textOf({text_.lineStart(line), text_.lineEnd(line)}))) continue;
    if (first < 0) first = line;
    last = line;
  }
  if (first < 0) return;
  const Pos from = text_.lineStart(first);
  const Pos to = last + 1 < text_.lineCount() ? text_.lineStart(last + 1) : text_.size();
  const Pos cursor = text_.cursor();
  // A cursor before the range stays. Otherwise this value is overwritten below, by the loop or by
  // the after-the-range case.
  Pos newCursor = cursor < from ? cursor : cursor - (to - from);
  std::u16string kept;
  try {
    for (Pos line = first; line <= last; ++line) {
      const Pos start = text_.lineStart(line);
      const Pos end = line + 1 < text_.lineCount() ? text_.lineStart(line + 1) : text_.size();
      const std::u16string_view whole = text_.textOf({start, end});
      const bool keep = HasDigit(text_.textOf({start, text_.lineEnd(line)}));
      // On a kept line the cursor keeps its offset. On a dropped line it goes to where the next
      // kept text will start. The last line also takes a cursor at its very end.
      if (cursor >= start && (cursor < end || line == last)) {
        newCursor = from + static_cast<Pos>(kept.size()) + (keep ? cursor - start : 0);
      }
      if (keep) kept.append(whole);
    }
  } catch (const std::bad_alloc&) {
    host_.ranOutOfMemory(0);
    return;
  }
  // After the range, the cursor shifts by the text removed less the text kept.
  if (cursor >= to) newCursor = cursor - (to - from) + static_cast<Pos>(kept.size());
  const Pos sizeBefore = text_.size();
  replace(from, to, kept);
  // Unless the edit ran out of memory and left the text as it was.
  if (text_.size() != sizeBefore) select(newCursor, newCursor);
}

void SampleControl::press(Pos position, bool extend) { moveTo(position, extend); }

void SampleControl::drag(Pos position) { moveTo(position, true); }

// The word under the pointer, within its line; told to screen readers as a
// move from the word's start.
void SampleControl::doubleClick(Pos position) {
  const Pos line = text_.lineOf(position);
  // The word is clipped to the cursor's line, so it never reaches past a line break.
  const Pos start = std::max(text_.wordStart(position), text_.lineStart(line));
  text_.select(start, start);
  goalX_ = -1;
  select(start, std::min(text_.wordEnd(start), text_.lineEnd(line)));
}

std::vector<SampleControl::MenuEntry> SampleControl::menu() const {
  const bool selected = text_.hasSelection();
  // Entries with no text are separators; the command they carry is never run.
  return {
      {"&Undo", Command::Undo, text_.canUndo(), "Ctrl+Z"},
      {"&Redo", Command::Redo, text_.canRedo(), redoShortcut_},
      {nullptr, Command::Undo, false, nullptr},
      {"Cu&t", Command::Cut, selected, "Ctrl+X"},
      {"&Copy", Command::Copy, selected, "Ctrl+C"},
      {"&Paste", Command::Paste, host_.clipboardHasText(), "Ctrl+V"},
      {"&Delete", Command::DeleteSelection, selected, "Del"},
      {nullptr, Command::Undo, false, nullptr},
      {"Select &All", Command::SelectAll, text_.size() > 0, "Ctrl+A"},
      {nullptr, Command::Undo, false, nullptr},
      {"&Leave Out Lines That Are Not Numbers", Command::LeaveOutNonNumbers, hasNonNumberLines(),
       "Ctrl+Shift+L"},
  };
}

}  // namespace mwu
