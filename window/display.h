#ifndef MWU_WINDOW_DISPLAY_H
#define MWU_WINDOW_DISPLAY_H

// Rules for showing texts in controls that are narrower than the texts, the
// same for every window toolkit. Texts are UTF-16 (what both toolkits draw);
// a toolkit passes in how it measures a text.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_list.h"

namespace mwu::display {

// The character that marks text left out.
inline constexpr char16_t kEllipsis = u'\u2026';

// How many of the longest rows a control measures to size its scrolling:
// text widths follow character counts closely, and measuring a few dozen rows
// instead of a million keeps filling a list instant.
inline constexpr std::size_t kRowsToMeasure = 32;

// Where the tag and rank of a ranked entry begin: an entry is its value text,
// " : ", the tag letter, " : " and the rank, and the rank holds no ':'. For a
// text without that ending, its length (all of it is value).
template <typename Char>
std::size_t SuffixStart(std::basic_string_view<Char> entry) {
  const std::size_t last = entry.rfind(Char(':'));
  // " : T : " ends at last + 1; its first blank is 5 characters before last.
  if (last == std::basic_string_view<Char>::npos || last < 5) return entry.size();
  const std::size_t start = last - 5;
  const Char expected[] = {Char(' '), Char(':'), Char(' ')};
  const bool shaped = std::equal(expected, expected + 3, entry.begin() + start) &&
                      entry[last - 1] == Char(' ') && entry[last - 2] != Char(' ');
  return shaped ? start : entry.size();
}

// How wide a list row's text may be drawn: from the row's left edge (left
// of the list's own when it is scrolled sideways) to the list's right edge,
// less a margin at each end. A row wider than that is elided (ElideEntry),
// so that its tag and rank stand at the list's edge wherever it is
// scrolled; scrolled to its end, a row is shown whole. `rowRight` is past
// the row's last pixel, `listWidth` the width of the list's rows' area.
constexpr int RowTextRoom(int rowLeft, int rowRight, int listWidth, int margin) {
  return (rowRight < listWidth ? rowRight : listWidth) - rowLeft - 2 * margin;
}

// `entry` as it is shown in a row `fits` says it fits: whole if it fits,
// otherwise with the middle of its value text left out and an ellipsis in its
// place, so that the start of the value, its end, the tag and the rank stay
// visible ("-9876…25 : B :  1"). If even the bare tag and rank do not fit,
// they are still shown whole: they are what the list is for. Never cuts a
// surrogate pair.
template <typename Char, typename Fits>
std::basic_string<Char> ElideEntry(std::basic_string_view<Char> entry, Fits fits) {
  using String = std::basic_string<Char>;
  if (fits(entry)) return String(entry);
  const std::size_t value_end = SuffixStart(entry);
  const std::basic_string_view<Char> value = entry.substr(0, value_end);
  const std::basic_string_view<Char> suffix = entry.substr(value_end);
  auto is_low_surrogate = [](Char c) { return (c & 0xFC00) == 0xDC00; };
  // `kept` characters of the value: the larger half from its start, the rest
  // from its end, moved off any surrogate pair they would split.
  auto shown = [&](std::size_t kept) {
    std::size_t head = (kept + 1) / 2;
    std::size_t tail_start = value.size() - kept / 2;
    while (head > 0 && head < value.size() && is_low_surrogate(value[head])) --head;
    while (tail_start < value.size() && is_low_surrogate(value[tail_start])) ++tail_start;
    String text(value.substr(0, head));
    text.push_back(Char(kEllipsis));
    text.append(value.substr(tail_start));
    text.append(suffix);
    return text;
  };
  // The most value characters that still fit, found by bisection.
  std::size_t low = 0;
  std::size_t high = value.empty() ? 0 : value.size() - 1;
  while (low < high) {
    const std::size_t mid = low + (high - low + 1) / 2;
    if (fits(std::basic_string_view<Char>(shown(mid)))) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return shown(low);
}

// The rows, among `rows`, with the most characters, at most `count` of them,
// longest first. `length(i)` is the character count of row i.
template <typename Length>
std::vector<std::size_t> LongestRows(std::size_t rows, Length length,
                                     std::size_t count = kRowsToMeasure) {
  using Row = std::pair<std::size_t, std::size_t>;  // length, row
  std::priority_queue<Row, std::vector<Row>, std::greater<>> shortest_first;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t n = length(i);
    if (shortest_first.size() < count) {
      shortest_first.emplace(n, i);
    } else if (count > 0 && n > shortest_first.top().first) {
      shortest_first.pop();
      shortest_first.emplace(n, i);
    }
  }
  std::vector<std::size_t> longest;
  longest.reserve(shortest_first.size());
  for (; !shortest_first.empty(); shortest_first.pop())
    longest.push_back(shortest_first.top().second);
  std::reverse(longest.begin(), longest.end());
  return longest;
}

// A list is about a hundred pixels wide, but every paint measures the whole
// row text: an entry longer than this many UTF-8 bytes is shown as its start,
// an ellipsis and its last kEntryTailBytes (which hold its tag and rank).
inline constexpr std::size_t kShownEntryBytes = 4096;
inline constexpr std::size_t kEntryTailBytes = 64;

// What a row shows of a UTF-8 entry: `head`, then, when `cut`, an ellipsis and
// `tail`. Cuts between characters, never inside one's bytes.
struct ShownEntry {
  std::string_view head;
  std::string_view tail;
  bool cut = false;
};
inline ShownEntry ShownPart(std::string_view entry) {
  if (entry.size() <= kShownEntryBytes) return {entry, {}, false};
  auto boundary = [&](std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(entry[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  return {entry.substr(0, boundary(kShownEntryBytes - kEntryTailBytes)),
          entry.substr(boundary(entry.size() - kEntryTailBytes)), true};
}

// The rows of a list that may be its widest, for a front-end to measure:
// those of the most bytes (a character beyond ASCII takes more bytes and is
// as wide or wider), longest first. A row's size is known without reading
// it, so a list of millions is looked over at once.
inline std::vector<std::size_t> WidestRows(const EntryList& rows) {
  return LongestRows(rows.size(), [&rows](std::size_t row) { return rows[row].size(); });
}

}  // namespace mwu::display

#endif  // MWU_WINDOW_DISPLAY_H
