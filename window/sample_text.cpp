/*
 * Implements SampleText, which keeps the text as one LF-separated UTF-16 string with a sorted
 * vector of line starts. Every edit runs replace, then apply, then remember. apply makes all its
 * allocations (the change record, a new index, room for the text) before it touches text_.
 * remember stores an Edit that holds only the text not left in the box. swapStep reuses apply in
 * the other direction and trades the held text for what is in the box. lastMerge_ joins runs of
 * typing or of Backspaces into one step, and moveCursor and swapStep reset it. unitAt, the
 * boundaries, step, moved and find only read text_ and starts_.
 */
#include "window/sample_text.h"

#include <algorithm>
#include <cwctype>
#include <new>

#include "window/display.h"

namespace mwu {

namespace {

// WithLfBreaks turns these four breaks into LF, so inside text_ only LF remains; IsBlank still
// lists the others for its own callers.
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// A low (second) surrogate matches 0xDC00 under the mask 0xFC00; a position just before one lies
// inside a pair.
bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// Blank enough to end a word: blanks, tabs, line breaks and Unicode spaces.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || IsLineBreak(c) || c == 0x00A0 || c == 0x3000 ||
         (c >= 0x2000 && c <= 0x200A);
}

}  // namespace

std::u16string SampleText::WithLfBreaks(std::u16string_view text) {
  // Most text has LF breaks already: it is copied whole up to the first
  // break of another kind.
  const auto other = std::find_if(text.begin(), text.end(), [](char16_t c) {
    return c == u'\r' || c == 0x2028 || c == 0x2029;
  });
  std::u16string out;
  out.reserve(text.size());
  out.append(text.begin(), other);
  // Example: "a\r\nb\rc" copies "a" whole, then gives "a\nb\nc": the CR of CR LF is dropped, and
  // the lone CR becomes LF.
  for (auto i = static_cast<std::size_t>(other - text.begin()); i < text.size(); ++i) {
    const char16_t c = text[i];
    // The CR of a CR LF is skipped, and the LF after it is pushed on the next pass, so the pair
    // makes one break.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out.push_back(IsLineBreak(c) ? u'\n' : c);
  }
  return out;
}

void SampleText::setText(std::u16string_view text) {
  // The new text and its line index are made whole before the old ones go,
  // so that a failure to allocate leaves the box as it was.
  std::u16string kept = WithLfBreaks(text);
  std::vector<Pos> starts{0};
  starts.reserve(static_cast<std::size_t>(std::count(kept.begin(), kept.end(), u'\n')) + 1);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] == u'\n') starts.push_back(static_cast<Pos>(i) + 1);
  }
  // size() is still the old size here, so the change record describes the replaced text and must
  // be made before text_ is replaced.
  Change change = makeChange(0, size(), static_cast<Pos>(kept.size()));
  forget();
  text_ = std::move(kept);
  starts_ = std::move(starts);
  change_ = std::move(change);
  cursor_ = anchor_ = 0;
}

SampleText::Pos SampleText::lineOf(Pos position) const {
  return std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin() - 1;
}

SampleText::Pos SampleText::lineEnd(Pos line) const {
  const auto next = static_cast<std::size_t>(line) + 1;
  // The last line has no LF after it, so it ends at size().
  return next < starts_.size() ? starts_[next] - 1 : size();
}

SampleText::Pos SampleText::fromCrLf(Pos position) const {
  // Line n starts at starts_[n] + n there: the last line that starts at or
  // before `position` holds it.
  const auto after = std::upper_bound(
      starts_.begin(), starts_.end(), position,
      [this](Pos p, const Pos& start) { return p < start + (&start - starts_.data()); });
  const Pos line = std::max<Pos>(0, after - starts_.begin() - 1);
  return std::min(lineEnd(line),
                  lineStart(line) + std::max<Pos>(0, position - lineStart(line) - line));
}

std::vector<std::size_t> SampleText::longestLines() const {
  // Each line's length is its end minus its start, so its LF is not counted.
  return display::LongestRows(starts_.size(), [this](std::size_t line) {
    const auto l = static_cast<Pos>(line);
    return static_cast<std::size_t>(lineEnd(l) - lineStart(l));
  });
}

std::u16string SampleText::selectedText() const {
  return text_.substr(static_cast<std::size_t>(selectionStart()),
                      static_cast<std::size_t>(selectionEnd() - selectionStart()));
}

void SampleText::moveCursor(Pos position, bool keepAnchor) {
  cursor_ = std::clamp<Pos>(position, 0, size());
  if (!keepAnchor) anchor_ = cursor_;
  // Any cursor move ends a typing or Backspace run, so the next edit starts its own undo step.
  lastMerge_ = Merge::None;
}

void SampleText::select(Pos anchor, Pos cursor) {
  anchor_ = std::clamp<Pos>(anchor, 0, size());
  // The anchor is clamped here and the cursor by moveCursor, which keeps the anchor just set.
  moveCursor(cursor, true);
}

void SampleText::insert(std::u16string_view typed, Merge merge) {
  // With a selection, the merge is dropped, so replacing a selection never joins the step before
  // it.
  replace(selectionStart(), selectionEnd(), WithLfBreaks(typed),
          hasSelection() ? Merge::None : merge);
}

void SampleText::backspace() {
  if (hasSelection()) {
    insert({});
  } else if (cursor_ > 0) {
    // previousPosition removes a surrogate pair whole. Merge::Backspace lets keep join this step
    // to the previous one when the removals touch.
    replace(previousPosition(cursor_), cursor_, {}, Merge::Backspace);
  }
}

void SampleText::deleteForward() {
  if (hasSelection()) {
    insert({});
  } else if (cursor_ < size()) {
    replace(cursor_, nextPosition(cursor_), {}, Merge::None);
  }
}

void SampleText::deleteWordBackward() {
  if (hasSelection()) {
    insert({});
  } else if (cursor_ > 0) {
    replace(previousBoundary(cursor_, Unit::Word), cursor_, {}, Merge::None);
  }
}

void SampleText::deleteWordForward() {
  if (hasSelection()) {
    insert({});
  } else if (cursor_ < size()) {
    replace(cursor_, nextBoundary(cursor_, Unit::Word), {}, Merge::None);
  }
}

void SampleText::replace(Pos from, Pos to, std::u16string inserted, Merge merge) {
  // The cursor and anchor from before the edit are stored so that undo restores the selection.
  Edit edit{from, to - from, static_cast<Pos>(inserted.size()), {}, cursor_, anchor_};
  // A big edit forgets the steps before it first, so that the replaced
  // column is never held beside older ones.
  if (edit.big()) forget();
  // held is the removed text, the side of the step that is no longer in the box.
  edit.held = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  const auto size = static_cast<Pos>(inserted.size());
  // If apply throws, nothing after it runs, so the cursor and the undo history stay as they were.
  apply(from, to - from, std::move(inserted));
  // The selection collapses after the inserted text: replacing 2 to 5 with "xy" leaves the cursor
  // at 4.
  cursor_ = anchor_ = from + size;
  remember(std::move(edit), merge);
}

// Everything that may fail to allocate comes first: the record of the
// change, the new line index and room for the new text. Then the text
// changes, which cannot fail; a failure before leaves it as it was.
void SampleText::apply(Pos at, Pos removed, std::u16string&& inserted) {
  Change change = makeChange(at, removed, static_cast<Pos>(inserted.size()));
  const Pos first = lineOf(at);           // unchanged: starts at or before `at`
  const Pos last = lineOf(at + removed);  // holds the end of the removal
  // Every line start after the edit moves by this much: removing 3 and inserting 5 gives 2.
  const Pos shift = static_cast<Pos>(inserted.size()) - removed;
  const auto breaks = std::count(inserted.begin(), inserted.end(), u'\n');
  // Writes the starts of the lines the insertion adds from `out` on.
  auto addedStarts = [chars = inserted.data(), size = inserted.size(), at](Pos* out) {
    for (std::size_t i = 0; i < size; ++i) {
      if (chars[i] == u'\n') *out++ = at + static_cast<Pos>(i) + 1;
    }
    return out;
  };
  std::vector<Pos> starts;  // the new index, where the line count changes
  // When the number of breaks changes, a new index is built here, before text_ changes. When it
  // stays the same, the index is updated in place below.
  if (breaks != last - first) {
    starts.resize(starts_.size() - static_cast<std::size_t>(last - first) +
                  static_cast<std::size_t>(breaks));
    // Starts up to and including line `first` are unchanged, which is first + 1 entries.
    Pos* out = std::copy(starts_.begin(), starts_.begin() + first + 1, starts.data());
    out = addedStarts(out);
    std::transform(starts_.begin() + last + 1, starts_.end(), out,
                   [shift](Pos s) { return s + shift; });
  }
  const bool whole = at == 0 && removed == size();
  // Replacing the whole text takes over `inserted`. Any other edit reserves its room now, so that
  // the replace below has it.
  if (!whole) text_.reserve(text_.size() - static_cast<std::size_t>(removed) + inserted.size());

  if (breaks == last - first) {
    // The added starts overwrite the entries of the removed breaks, one for one. Every entry after
    // them moves by `shift`.
    Pos* const next = addedStarts(starts_.data() + first + 1);
    std::for_each(next, starts_.data() + starts_.size(), [shift](Pos& s) { s += shift; });
  } else {
    starts_ = std::move(starts);
  }
  if (whole) {
    text_ = std::move(inserted);
  } else {
    text_.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(removed), inserted);
  }
  change_ = std::move(change);
  // Example: a size of 100 with a capacity of 2000 exceeds 1224, so the string shrinks, as after
  // clearing a long column.
  if (text_.capacity() > 2 * text_.size() + 1024) text_.shrink_to_fit();
}

SampleText::Change SampleText::makeChange(Pos at, Pos removed, Pos inserted) const {
  // Copies at most changeTextLimit_ removed characters, and none when the limit is 0.
  return {at, removed, inserted,
          std::u16string(textOf({at, at + std::min(removed, changeTextLimit_)}))};
}

// Keeps `edit` for undo; a run of typed characters, or of Backspaces, is one
// step. Ordinary steps share a budget, oldest forgotten first; a big step is
// the oldest there is, and is never forgotten for them.
void SampleText::remember(Edit edit, Merge merge) {
  try {
    keep(std::move(edit), merge);
  } catch (const std::bad_alloc&) {
    forget();  // the edit is made; only the steps to undo it are lost
  }
}

void SampleText::keep(Edit edit, Merge merge) {
  // A new edit drops the redo steps. Their held characters leave the budget, except big steps,
  // which never count toward it.
  for (const Edit& undone : redo_) {
    if (!undone.big()) historyChars_ -= static_cast<Pos>(undone.held.size());
  }
  redo_.clear();
  // A step merges only when the same kind repeats with no cursor move, undo or redo between them,
  // and never into a big step.
  if (merge != Merge::None && merge == lastMerge_ && !undo_.empty() && !undo_.back().big()) {
    Edit& last = undo_.back();
    // Typing with no selection removes nothing, so its step only grows its inserted count when the
    // new text starts where the last insertion ended.
    if (merge == Merge::Typing && last.removed == 0 && last.at + last.inserted == edit.at) {
      last.inserted += edit.inserted;
      return;
    }
    // Example: the last step at 5 removed "c"; a Backspace at 4 removes "b", and the step becomes
    // at 4 holding "bc".
    if (merge == Merge::Backspace && last.inserted == 0 && edit.at + edit.removed == last.at) {
      last.held.insert(0, edit.held);
      last.removed += edit.removed;
      last.at = edit.at;
      historyChars_ += edit.removed;
      return;
    }
  }
  lastMerge_ = merge;
  if (!edit.big()) historyChars_ += static_cast<Pos>(edit.held.size());
  undo_.push_back(std::move(edit));
  while (historyChars_ > kHistoryChars) {
    auto oldest = undo_.begin();
    // A big step is skipped only when it is first, where the forget before a big edit leaves it.
    if (oldest != undo_.end() && oldest->big()) ++oldest;
    if (oldest == undo_.end()) break;
    historyChars_ -= static_cast<Pos>(oldest->held.size());
    undo_.erase(oldest);
  }
}

void SampleText::forget() {
  undo_.clear();
  redo_.clear();
  historyChars_ = 0;
  lastMerge_ = Merge::None;
}

bool SampleText::swapStep(std::deque<Edit>& from, std::deque<Edit>& to) {
  if (from.empty()) return false;
  const bool undoing = &from == &undo_;
  {
    // What is in the box now is what the step will hold next; until the
    // text has changed, the step stays where it is.
    Edit& last = from.back();
    // When undoing, the box holds what the edit inserted; when redoing, what it removed.
    const Pos inBox = undoing ? last.inserted : last.removed;
    std::u16string taken =
        text_.substr(static_cast<std::size_t>(last.at), static_cast<std::size_t>(inBox));
    const auto held = static_cast<Pos>(last.held.size());
    apply(last.at, inBox, std::move(last.held));
    // The held text is traded for the taken text, so the budget changes by their difference; big
    // steps stay outside it.
    if (!last.big()) historyChars_ += static_cast<Pos>(taken.size()) - held;
    last.held = std::move(taken);
  }
  Edit edit = std::move(from.back());
  from.pop_back();
  if (undoing) {
    // Undo restores the selection from before the edit; redo leaves the cursor after the inserted
    // text.
    cursor_ = edit.cursorBefore;
    anchor_ = edit.anchorBefore;
  } else {
    cursor_ = anchor_ = edit.at + edit.inserted;
  }
  lastMerge_ = Merge::None;
  try {
    to.push_back(std::move(edit));
  } catch (const std::bad_alloc&) {
    forget();  // the step is made; only the way back is lost
  }
  return true;
}

SampleText::Pos SampleText::heldChars() const {
  Pos held = 0;
  // Counts both stacks, big steps included, unlike historyChars_.
  for (const auto* steps : {&undo_, &redo_}) {
    for (const Edit& step : *steps) held += static_cast<Pos>(step.held.size());
  }
  return held;
}

bool SampleText::undo() { return swapStep(undo_, redo_); }

bool SampleText::redo() { return swapStep(redo_, undo_); }

SampleText::Pos SampleText::nextPosition(Pos position) const {
  if (position >= size()) return size();
  ++position;
  // Steps over the second half of a pair, so a position never lands inside it.
  if (position < size() && IsLowSurrogate(text_[static_cast<std::size_t>(position)])) ++position;
  return position;
}

SampleText::Pos SampleText::previousPosition(Pos position) const {
  if (position <= 0) return 0;
  --position;
  if (position > 0 && IsLowSurrogate(text_[static_cast<std::size_t>(position)])) --position;
  return position;
}

SampleText::Pos SampleText::wordEnd(Pos position) const {
  auto at = [this](Pos p) { return text_[static_cast<std::size_t>(p)]; };
  while (position < size() && IsBlank(at(position))) ++position;
  while (position < size() && !IsBlank(at(position))) ++position;
  return position;
}

SampleText::Pos SampleText::wordStart(Pos position) const {
  auto at = [this](Pos p) { return text_[static_cast<std::size_t>(p)]; };
  while (position > 0 && IsBlank(at(position - 1))) --position;
  while (position > 0 && !IsBlank(at(position - 1))) --position;
  return position;
}

bool SampleText::isWordBoundary(Pos position) const {
  if (position <= 0 || position >= size()) return true;
  const char16_t before = text_[static_cast<std::size_t>(position - 1)];
  // A word begins at either end of the text, after an LF, or where a blank meets a non-blank. So a
  // word keeps its trailing blanks, and the leading blanks of a line are a word of their own.
  return before == u'\n' ||
         (IsBlank(before) && !IsBlank(text_[static_cast<std::size_t>(position)]));
}

SampleText::Range SampleText::unitAt(Pos position, Unit unit) const {
  position = std::clamp<Pos>(position, 0, size());
  const bool atEnd = position == size();
  const bool afterBreak = position > 0 && text_[static_cast<std::size_t>(position - 1)] == u'\n';
  switch (unit) {
    case Unit::Character:
      if (atEnd) return {position, position};
      if (position > 0 && IsLowSurrogate(text_[static_cast<std::size_t>(position)])) --position;
      return {position, nextPosition(position)};
    case Unit::Word: {
      // Empty text, or an end right after an LF, has only the empty unit at the end. Any other end
      // uses the last character's word.
      if (atEnd && (position == 0 || afterBreak)) return {position, position};
      if (atEnd) --position;
      Pos start = position;
      while (!isWordBoundary(start)) --start;
      Pos end = position + 1;
      while (!isWordBoundary(end)) ++end;
      return {start, end};
    }
    case Unit::Line: {
      const Pos line = lineOf(position);
      // The unit takes the line's LF too, but never runs past the end of the text on the last
      // line.
      return {lineStart(line), std::min(lineEnd(line) + 1, size())};
    }
    case Unit::Document:
      break;
  }
  return {0, size()};
}

SampleText::Pos SampleText::nextBoundary(Pos position, Unit unit) const {
  if (position >= size()) return size();
  return unitAt(position, unit).end;
}

SampleText::Pos SampleText::previousBoundary(Pos position, Unit unit) const {
  if (position <= 0) return 0;
  // Takes the unit of the character before `position`: in "ab cd", going back from 3 finds "ab "
  // and gives 0.
  return unitAt(std::min(position, size()) - 1, unit).start;
}

std::u16string_view SampleText::textOf(Range range) const {
  const Pos start = std::clamp<Pos>(range.start, 0, size());
  const Pos end = std::clamp<Pos>(range.end, start, size());
  return std::u16string_view(text_).substr(static_cast<std::size_t>(start),
                                           static_cast<std::size_t>(end - start));
}

SampleText::Pos SampleText::step(Pos position, Unit unit, int count, int* made) const {
  *made = 0;
  for (; *made < count; ++*made) {
    const Pos next = nextBoundary(position, unit);
    // Stops early at the text's end, where nextBoundary no longer moves, so `made` can fall short
    // of `count`.
    if (next == position) break;
    position = next;
  }
  for (; *made > count; --*made) {
    if (position == 0) break;
    position = previousBoundary(position, unit);
  }
  return position;
}

SampleText::Range SampleText::moved(Range range, Unit unit, int count, int* made) const {
  const bool empty = range.start == range.end;
  const Pos from = empty ? range.start : unitAt(range.start, unit).start;
  Pos to = step(from, unit, count, made);
  // A range that spans text and steps onto the empty end unit goes back one unit and counts one
  // step fewer.
  if (!empty && to == size() && to > from && *made > 0) {
    to = previousBoundary(to, unit);
    --*made;
  }
  return {to, empty ? to : unitAt(to, unit).end};
}

SampleText::Range SampleText::find(Range range, std::u16string_view wanted, bool backward,
                                   bool ignoreCase) const {
  const std::u16string_view within = textOf(range);
  const Pos start = std::clamp<Pos>(range.start, 0, size());
  auto same = [ignoreCase](char16_t a, char16_t b) {
    // Folds letter case one UTF-16 unit at a time, through towlower.
    return ignoreCase ? std::towlower(a) == std::towlower(b) : a == b;
  };
  const auto hit =
      backward ? std::find_end(within.begin(), within.end(), wanted.begin(), wanted.end(), same)
               : std::search(within.begin(), within.end(), wanted.begin(), wanted.end(), same);
  // search finds an empty `wanted` at the start, so that case is tested apart. Both it and a miss
  // give the empty range at the clamped end.
  if (wanted.empty() || hit == within.end()) {
    const Pos end = start + static_cast<Pos>(within.size());
    return {end, end};
  }
  const Pos at = start + (hit - within.begin());
  return {at, at + static_cast<Pos>(wanted.size())};
}

}  // namespace mwu
