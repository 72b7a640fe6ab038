/*
 * Turns two samples and an optional shift estimate into a list of shapes, then writes that list as
 * SVG or describes it in a sentence. Draw lays out the title and key first, because their height
 * sets where the plotting area begins. FrameFor then works out the value axis, the margins and the
 * column centres. The drawing steps append shapes in paint order to one shared Picture: the value
 * axis, sample A, sample B, then the shift. Captions are fitted with TextWidth, a per-character
 * estimate that Wrapped, Elided and Fit use to wrap, shrink or cut text. PlotPlace chooses where
 * the window opens.
 */
#include "window/plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/number_text.h"
#include "window/figures.h"
#include "window/findings.h"
#include "window/reading_notes.h"
#include "window/report.h"

namespace mwu::plot {

namespace {

constexpr form::Colour kInk{0, 0, 0};
constexpr form::Colour kGrey{110, 110, 110};
constexpr form::Colour kGrid{228, 228, 228};
constexpr form::Colour kColourA{31, 100, 180};
constexpr form::Colour kColourB{120, 80, 170};
constexpr form::Colour kPaleA{150, 185, 225};
constexpr form::Colour kPaleB{195, 175, 225};
constexpr form::Colour kWhite{255, 255, 255};

constexpr double kTickText = 11;
constexpr double kLabelText = 12;
constexpr double kKeyText = 11;
constexpr double kSmallestText = 8;
constexpr double kLineStep = 15;  // from one caption line to the next
constexpr double kDotRadius = 3;
// Below the plotting area: four lines of captions.
constexpr double kCaptionRoom = 20 + 3 * kLineStep + 7;

// Where each part of the picture goes.
struct Frame {
  double left, top, right, bottom;  // the plotting area
  // Column centres for A, B and the shift, and the width of one sample column, all set by
  // FrameFor.
  double centreA, centreB, centreShift, columnWidth;
  double low, high;                 // the value axis, bottom to top
  int tickCount;                    // about how many ticks an axis has
  std::vector<double> ticks;        // of the value axis
  std::optional<double> zero;       // the difference axis's zero: B's median
  std::vector<double> differences;  // the difference axis's ticks
  // Maps a value to a height with low at the bottom and high at the top, clamping values off the
  // axis onto its ends; e.g. low 0, high 10, top 50, bottom 450 puts 5 at 450 - 0.5 * 400 = 250.
  // FrameFor keeps high above low, so the division is never by zero.
  [[nodiscard]] double y(double value) const {
    const double clamped = std::clamp(value, low, high);
    return bottom - (clamped - low) / (high - low) * (bottom - top);
  }
};

// The finite values of ascending `sorted`: infinities sit at its ends.
std::span<const double> Finite(std::span<const double> sorted) {
  auto first = sorted.begin();
  auto last = sorted.end();
  while (first != last && !std::isfinite(*first)) ++first;
  while (last != first && !std::isfinite(*(last - 1))) --last;
  return {first, last};
}

// Places are kept only for a sample drawn as dots, since a histogram has no dot to mark. DrawDots
// walks them with a forward cursor, so they must come in ascending order.
std::vector<std::size_t> Misread(const std::vector<MisreadRow>& rows, std::size_t count) {
  std::vector<std::size_t> places;
  if (count > kMostDots) return places;
  places.reserve(rows.size());
  for (const MisreadRow& row : rows) places.push_back(row.row);
  return places;
}

// The value axis: every finite value and the shift's interval, which is
// drawn at B's median plus the differences, within round ticks; the margins
// as wide as the axes' labels.
Frame FrameFor(const Samples& s, double width, double height, double top) {
  Frame f{};
  f.top = top;
  f.bottom = height - kCaptionRoom;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  // Each span is sorted, so its front and back are its smallest and largest finite values.
  for (const std::span<const double> values : {Finite(s.a), Finite(s.b)}) {
    if (values.empty()) continue;
    low = std::min(low, values.front());
    high = std::max(high, values.back());
  }
  const auto medianB = Median(s.b);
  // The interval ends and zero are drawn at B's median plus the difference, so the axis must also
  // reach those heights.
  if (medianB && s.shift) {
    for (const double d : {s.shift->lower, s.shift->upper, 0.0}) {
      if (std::isfinite(*medianB + d)) {
        low = std::min(low, *medianB + d);
        high = std::max(high, *medianB + d);
      }
    }
  }
  // With no finite value, low is still +infinity and high -infinity, so this test fails and a unit
  // range is used.
  if (!(low <= high)) {  // no finite value
    low = 0;
    high = 1;
  }
  // A range that is empty or tiny next to its size is widened; e.g. every value 5 gives a pad of
  // max(0.5, 1) = 1, so 4 to 6.
  if (high - low < 1e-300 || high - low < std::abs(high) * 1e-12) {
    const double pad = std::max(std::abs(high) * 0.1, 1.0);
    low -= pad;
    high += pad;
  }
  // About one tick per 45 units of plotting height, never fewer than 2; e.g. a height of 360 asks
  // for 8.
  f.tickCount = std::max(2, static_cast<int>((f.bottom - f.top) / 45));
  f.ticks = Ticks(low, high, f.tickCount);
  // The axis stretches out to the outer ticks, so the first and last ticks lie on it.
  f.low = std::min(low, f.ticks.front());
  f.high = std::max(high, f.ticks.back());
  double widest = 0;
  for (const double t : f.ticks)
    widest = std::max(widest, TextWidth(form::Figure(t), kTickText, false));
  // The left margin fits the widest tick label plus 14 units for the tick mark and its gap, and is
  // at least 40.
  f.left = std::max(40.0, widest + 14);
  widest = 0;
  if (medianB && s.shift && std::isfinite(*medianB)) {
    f.zero = *medianB;
    const double span = f.high - f.low;
    // Difference ticks cover the same span shifted by B's median, so tick t sits at the height
    // y(median + t).
    for (const double t : Ticks(f.low - *f.zero, f.high - *f.zero, f.tickCount)) {
      // Ticks past either end of the axis are dropped, with a billionth of the span allowed for
      // rounding.
      if (t < f.low - *f.zero - span * 1e-9 || t > f.high - *f.zero + span * 1e-9) continue;
      f.differences.push_back(t);
      widest = std::max(widest, TextWidth(form::Figure(t), kTickText, false));
    }
  }
  f.right = width - std::max(40.0, widest + 14);
  // Room is at least 60, even when the margins leave less.
  const double room = std::max(f.right - f.left, 60.0);
  // Each sample column takes 37% of the room, and the shift is centred in the remaining 26%; e.g.
  // room 600 gives a column width of 222, A at left + 111, B at left + 333 and the shift at left +
  // 522.
  f.columnWidth = room * 0.37;
  f.centreA = f.left + f.columnWidth / 2;
  f.centreB = f.left + f.columnWidth * 1.5;
  f.centreShift = f.left + f.columnWidth * 2 + (room - 2 * f.columnWidth) / 2;
  return f;
}

Text Label(double x, double y, std::string text, Anchor anchor, bool bold, double size) {
  return Text{{x, y}, std::move(text), size, anchor, bold, kInk};
}

// The code points of UTF-8 `text`, each as its bytes.
std::vector<std::string_view> CodePoints(std::string_view text) {
  std::vector<std::string_view> points;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    points.push_back(text.substr(at, end - at));
    at = end;
  }
  return points;
}

// `line` without the middle it must lose to be at most `width` wide, an
// ellipsis in its place: its start and end stay.
std::string Elided(std::string_view line, double width, double size, bool bold) {
  // Keeps `kept` code points, the odd one going to the start; e.g. 5 keeps 3 from the start and 2
  // from the end.
  const std::vector<std::string_view> points = CodePoints(line);
  auto shown = [&](std::size_t kept) {
    std::string text;
    for (std::size_t i = 0; i < (kept + 1) / 2; ++i) text.append(points[i]);
    text += "\u2026";
    for (std::size_t i = points.size() - kept / 2; i < points.size(); ++i) text.append(points[i]);
    return text;
  };
  // Binary search for the most code points that still fit. If not even the ellipsis alone fits,
  // the ellipsis alone is returned.
  std::size_t low = 0;
  std::size_t high = points.size();
  while (low < high) {
    // Mid is rounded up, so that setting low to mid always makes progress.
    const std::size_t mid = (low + high + 1) / 2;
    if (TextWidth(shown(mid), size, bold) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return shown(low);
}

// `text` broken at its blanks into the fewest lines each at most `width`
// wide; nothing when it takes more than `most` lines.
std::vector<std::string> Wrapped(std::string_view text, double width, double size, bool bold,
                                 std::size_t most) {
  // Greedy: each word joins the current line while the line still fits, and otherwise starts a new
  // line. A word wider than `width` gets a line of its own, which the check below then rejects.
  // Doubled blanks give empty words.
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (line.empty() || TextWidth(longer, size, bold) <= width) {
      line = std::move(longer);
    } else {
      lines.push_back(std::move(line));
      line = std::string(word);
    }
    // After the last word this passes text.size(), which ends the loop. An empty text yields one
    // empty line.
    at = end + 1;
  }
  lines.push_back(std::move(line));
  for (const std::string& l : lines) {
    if (TextWidth(l, size, bold) > width) return {};
  }
  return lines.size() <= most ? lines : std::vector<std::string>{};
}

// A caption within `width`, on at most `most` lines: at its own size where
// it fits, wrapped at blanks, then smaller, down to kSmallestText; failing
// all of that, on one line with its middle left out.
struct Fitted {
  std::vector<std::string> lines;
  double size;
};
// Tries each size from `size` down by 1; e.g. 12 tries 12, 11, 10, 9 and 8 before cutting the text
// to one line.
Fitted Fit(std::string_view text, double width, double size, bool bold, std::size_t most) {
  for (double s = size; s >= kSmallestText; s -= 1) {
    if (auto lines = Wrapped(text, width, s, bold, most); !lines.empty()) return {lines, s};
  }
  return {{Elided(text, width, kSmallestText, bold)}, kSmallestText};
}

Text Label(double x, double y, std::string text, Anchor anchor, bool bold = false,
           double size = kLabelText);

// Captions under a column centred at `centre`, within `width`, a line
// apart from `top`: each caption on its lines (at most `most`).
struct Caption {
  std::string text;
  bool bold;
  std::size_t most;
};
// A single y runs through all the captions, so they stack, one line every kLineStep. kCaptionRoom
// leaves room for four such lines.
void DrawCaptions(double centre, double width, double top, const std::vector<Caption>& captions,
                  Picture& p) {
  double y = top;
  for (const Caption& c : captions) {
    const Fitted fitted = Fit(c.text, width, kLabelText, c.bold, c.most);
    for (const std::string& line : fitted.lines) {
      p.shapes.emplace_back(Label(centre, y, line, Anchor::Middle, c.bold, fitted.size));
      y += kLineStep;
    }
  }
}

void DrawValueAxis(const Frame& f, Picture& p) {
  for (const double t : f.ticks) {
    const double y = f.y(t);
    // The grid line spans only the two sample columns and stops short of the shift's column.
    p.shapes.emplace_back(Line{{f.left, y}, {f.left + 2 * f.columnWidth, y}, 1, kGrid});
    p.shapes.emplace_back(Line{{f.left - 5, y}, {f.left, y}, 1, kInk});
    p.shapes.emplace_back(Label(f.left - 8, y + 4, form::Figure(t), Anchor::End, false, kTickText));
  }
  p.shapes.emplace_back(Line{{f.left, f.top}, {f.left, f.bottom}, 1, kInk});
}

// Each value a dot at its height; dots at about the same height stand side
// by side, closer together where a row would be wider than the column.
void DrawDots(const Frame& f, std::span<const double> values,
              const std::vector<std::size_t>& misread, double centre, form::Colour colour,
              Picture& p) {
  // `values` must be ascending, so heights fall steadily and the values that share a row, a band
  // one dot wide, are contiguous.
  const form::Colour warning = form::MisreadColour(kWhite);
  std::size_t next = 0;  // the next place in `misread`
  const double room = f.columnWidth * 0.62;
  for (std::size_t first = 0; first < values.size();) {
    const double row = std::floor(f.y(values[first]) / (2 * kDotRadius));
    std::size_t last = first;
    while (last < values.size() && std::floor(f.y(values[last]) / (2 * kDotRadius)) == row) ++last;
    const auto count = static_cast<double>(last - first);
    // Dots stand a diameter plus 0.6 apart unless the row would be wider than `room`, in which
    // case they close up; e.g. room 100 and 51 dots gives a step of 2, and the dots overlap.
    const double step = std::min(2 * kDotRadius + 0.6, count > 1 ? room / (count - 1) : 0.0);
    for (std::size_t i = first; i < last; ++i) {
      // Offsets run from -(count - 1) / 2 to +(count - 1) / 2 steps, so the row is centred on the
      // column.
      const double x = centre + (static_cast<double>(i - first) - (count - 1) / 2) * step;
      while (next < misread.size() && misread[next] < i) ++next;
      const bool warn = next < misread.size() && misread[next] == i;
      p.shapes.emplace_back(Dot{{x, f.y(values[i])}, kDotRadius, warn ? warning : colour});
    }
    first = last;
  }
}

// A large sample: how many values fall in each band of the axis, as bars
// about the column's centre.
void DrawHistogram(const Frame& f, std::span<const double> values, double centre,
                   form::Colour colour, Picture& p) {
  // One band for every 4 units of height, never fewer than 8.
  const auto bands = static_cast<std::size_t>(std::max(8.0, (f.bottom - f.top) / 4));
  std::vector<std::size_t> counts(bands, 0);
  for (const double v : values) {
    const double at = (std::clamp(v, f.low, f.high) - f.low) / (f.high - f.low);
    // The min sends a value equal to high, where `at` is 1, into the top band and not one past it.
    ++counts[std::min(bands - 1, static_cast<std::size_t>(at * static_cast<double>(bands)))];
  }
  const double most = static_cast<double>(*std::max_element(counts.begin(), counts.end()));
  const double band = (f.bottom - f.top) / static_cast<double>(bands);
  for (std::size_t i = 0; i < bands; ++i) {
    if (counts[i] == 0) continue;
    // The fullest band is 62% of the column wide, matching the room the dots use. Any band with a
    // count is at least 1 unit wide.
    const double half = std::max(0.5, static_cast<double>(counts[i]) / most * f.columnWidth * 0.31);
    // Band 0 is at the bottom of the plotting area.
    const double top = f.bottom - static_cast<double>(i + 1) * band;
    p.shapes.emplace_back(Box{centre - half, top, 2 * half, band, colour, colour, 0});
  }
}

void DrawSample(const Frame& f, std::span<const double> sorted,
                const std::vector<std::size_t>& misread, double centre, const char* name,
                form::Colour colour, form::Colour pale, Picture& p) {
  // At most kMostDots values are drawn as dots in the strong colour, and more as a histogram in
  // the pale one.
  if (sorted.size() <= kMostDots) {
    DrawDots(f, sorted, misread, centre, colour, p);
  } else {
    DrawHistogram(f, sorted, centre, pale, p);
  }
  // The quartile box is 10 units wide, just right of the marks. The median line runs from the
  // column's left edge across that box.
  const double boxLeft = centre + f.columnWidth * 0.36;
  if (const auto q = QuartilesOf(sorted)) {
    const double top = f.y(q->upper);
    p.shapes.emplace_back(Box{boxLeft, top, 10, f.y(q->lower) - top, std::nullopt, kInk, 1.2});
  }
  const auto median = Median(sorted);
  if (median) {
    const double y = f.y(*median);
    p.shapes.emplace_back(Line{{centre - f.columnWidth * 0.36, y}, {boxLeft + 10, y}, 2, kInk});
  }
  std::vector<Caption> captions{
      {name, true, 1},
      {"n = " + form::WithThousands(static_cast<long long>(sorted.size())), false, 1}};
  if (median) captions.push_back({"median " + form::Figure(*median), false, 2});
  // Captions start 20 units below the plotting area, inside the room kCaptionRoom keeps.
  DrawCaptions(centre, f.columnWidth - 6, f.bottom + 20, captions, p);
}

// The shift as a square with its interval, on an axis of differences whose
// zero is at B's median, the axis titled "A - B".
void DrawShift(const Frame& f, const Samples& s, double width, Picture& p) {
  const double x = f.centreShift;
  const double column = f.left + 2 * f.columnWidth;
  // Twice the smaller gap from the centre to B's column or to the window's edge less 4, so centred
  // text stays inside both.
  const double room = 2 * std::min(x - column, width - 4 - x);
  std::vector<Caption> captions{{"Shift A - B", true, 1}};
  if (s.shift) {
    captions.push_back({form::Figure(s.shift->shift), false, 1});
    // Where the interval needs two lines, its level stands on the first.
    const std::string interval = form::IntervalText(*s.shift);
    const std::string level = form::IntervalLevel(*s.shift);
    // The interval goes on up to two lines when it fits or has no level. Otherwise the level gets
    // its own line and the bounds the next.
    if (level.empty() || TextWidth(interval, kLabelText, false) <= room) {
      captions.push_back({interval, false, 2});
    } else {
      captions.push_back({level + " CI", false, 1});
      captions.push_back(
          {form::Figure(s.shift->lower) + " to " + form::Figure(s.shift->upper), false, 1});
    }
  }
  DrawCaptions(x, room, f.bottom + 20, captions, p);
  // Without a shift, or without a finite median for B, only the captions are drawn.
  if (!s.shift || !f.zero) return;
  const double zero = *f.zero;
  // The difference axis stands at f.right, whose margin FrameFor sized to the difference labels.
  const double axis = f.right;
  // The title stands 12 units above the plotting area, in the room DrawTitleAndKey leaves.
  p.shapes.emplace_back(Label(axis, f.top - 12, "A - B", Anchor::Middle, true, kTickText));
  for (const double t : f.differences) {
    const double y = f.y(zero + t);
    p.shapes.emplace_back(Line{{axis, y}, {axis + 5, y}, 1, kInk});
    p.shapes.emplace_back(Label(axis + 8, y + 4, form::Figure(t), Anchor::Start, false, kTickText));
  }
  p.shapes.emplace_back(Line{{axis, f.top}, {axis, f.bottom}, 1, kInk});
  // Zero: B's median carried across to the difference axis.
  p.shapes.emplace_back(Line{{f.centreB, f.y(zero)}, {axis, f.y(zero)}, 1, kGrey});
  p.shapes.emplace_back(
      Line{{x, f.y(zero + s.shift->lower)}, {x, f.y(zero + s.shift->upper)}, 2.5, kInk});
  // A square, so that the dots are the values and nothing else.
  const double at = f.y(zero + s.shift->shift);
  p.shapes.emplace_back(Box{x - 4.5, at - 4.5, 9, 9, kInk, kInk, 0});
}

// The title, then a key to what the marks mean, flowing onto as many rows
// as the width needs; returns where the plotting area can begin.
double DrawTitleAndKey(const Samples& s, double width, Picture& p) {
  // "95%" is used only when there is no shift, and the shift's key entry is shown only with a
  // shift.
  const std::string level = s.shift ? form::IntervalLevel(*s.shift) : "95%";
  const Fitted title = Fit("Samples A and B, and the shift A - B" +
                               (level.empty() ? std::string() : " with its " + level + " CI"),
                           width - 16, kLabelText, true, 2);
  double y = 20;
  for (const std::string& line : title.lines) {
    p.shapes.emplace_back(Label(width / 2, y, line, Anchor::Middle, true, title.size));
    y += kLineStep;
  }
  enum class Mark { Quartiles, Median, Misread, Shift };
  std::vector<std::pair<Mark, std::string>> items{{Mark::Quartiles, "quartiles"},
                                                  {Mark::Median, "median"}};
  if (!s.misreadA.empty() || !s.misreadB.empty()) {
    items.emplace_back(Mark::Misread, "not read as typed");
  }
  if (s.shift) {
    items.emplace_back(Mark::Shift, level.empty() ? "shift" : "shift, " + level + " CI");
  }
  constexpr double kMark = 14;  // a mark's width, and the gap after it
  constexpr double kRow = 16;
  double x = 12;
  double row = y;  // the row's text baseline
  for (const auto& [mark, label] : items) {
    // With at most one line, Fit returns exactly one line, whether wrapped or cut, so front() is
    // the whole label.
    const Fitted fitted = Fit(label, width - 24 - 2 * kMark, kKeyText, false, 1);
    const double itemWidth = 2 * kMark + TextWidth(fitted.lines.front(), fitted.size, false);
    // An item moves to a new row only when it is not first on its row, so an item too wide for any
    // row still goes somewhere.
    if (x > 12 && x + itemWidth > width - 12) {
      x = 12;
      row += kRow;
    }
    const double middle = row - 4;
    const double centre = x + kMark / 2;
    switch (mark) {
      case Mark::Quartiles:
        p.shapes.emplace_back(Box{centre - 4, middle - 6, 8, 12, std::nullopt, kInk, 1.2});
        break;
      case Mark::Median:
        p.shapes.emplace_back(Line{{x, middle}, {x + kMark, middle}, 2, kInk});
        break;
      case Mark::Misread:
        p.shapes.emplace_back(Dot{{centre, middle}, kDotRadius, form::MisreadColour(kWhite)});
        break;
      case Mark::Shift:
        p.shapes.emplace_back(Line{{centre, middle - 7}, {centre, middle + 7}, 2.5, kInk});
        p.shapes.emplace_back(Box{centre - 3.5, middle - 3.5, 7, 7, kInk, kInk, 0});
        break;
    }
    p.shapes.emplace_back(
        Label(x + kMark + 5, row, fitted.lines.front(), Anchor::Start, false, fitted.size));
    x += itemWidth + 12;
  }
  // Room above the axes for the difference axis's title and the top tick's
  // label.
  return row + 26;
}

// Fixed point with two decimals; e.g. 3.14159 becomes "3.14".
std::string Number(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), v, std::chars_format::fixed, 2);
  return {text, end.ptr};
}

// Each channel becomes two lowercase hex digits, high nibble first; e.g. {255, 0, 16} becomes
// "#ff0010".
std::string Hex(form::Colour c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t part : {c.red, c.green, c.blue}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 15];
  }
  return text;
}

// Uses "value" for a single value and "values" otherwise. The median and quartiles are left out
// for an empty sample.
std::string SampleSentence(const char* name, std::span<const double> sorted) {
  std::string text = std::string("Sample ") + name + ": " +
                     form::WithThousands(static_cast<long long>(sorted.size())) +
                     (sorted.size() == 1 ? " value" : " values");
  if (const auto median = Median(sorted)) text += ", median " + form::Figure(*median);
  if (const auto q = QuartilesOf(sorted)) {
    text += ", quartiles " + form::Figure(q->lower) + " and " + form::Figure(q->upper);
  }
  return text + ".";
}

}  // namespace

// The step is 1, 2, 5 or 10 times a power of ten, at or above span / most, and the ticks reach
// outward past both ends. E.g. 3 to 47 with most 8 gives rough 5.5, step 10, and ticks 0, 10, ...,
// 50.
std::vector<double> Ticks(double low, double high, int most) {
  if (!std::isfinite(low) || !std::isfinite(high) || low > high) return {};
  most = std::max(most, 2);
  const double span = high - low;
  // Equal ends give a single tick, since any step would be zero.
  if (span == 0) return {low};
  const double rough = span / most;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  const double residual = rough / magnitude;
  const double step = (residual <= 1 ? 1 : residual <= 2 ? 2 : residual <= 5 ? 5 : 10) * magnitude;
  const double first = std::floor(low / step);
  const double last = std::ceil(high / step);
  std::vector<double> ticks;
  for (double i = first; i <= last; ++i) {
    const double t = i * step;
    // The test turns a -0.0 product into +0.0, so no tick label reads "-0".
    ticks.push_back(t == 0 ? 0.0 : t);  // no negative zero
  }
  return ticks;
}

std::optional<Quartiles> QuartilesOf(std::span<const double> sorted) {
  if (sorted.empty()) return std::nullopt;
  auto at = [&](double p) {
    // h = (n - 1) * p; e.g. 1, 2, 3, 4 at p = 0.25 gives h = 0.75, so 1 + 0.75 * (2 - 1) = 1.75,
    // and at p = 0.75 gives 3.25.
    const double h = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(h));
    const double part = h - static_cast<double>(below);
    // This covers an exact hit and a single value, where h is 0. The result is passed through
    // AtPrecisionOf with the larger magnitude of the two neighbours.
    if (part == 0 || below + 1 >= sorted.size()) return sorted[below];
    const double x = sorted[below];
    const double y = sorted[below + 1];
    return AtPrecisionOf(x + part * (y - x), std::max(std::fabs(x), std::fabs(y)));
  };
  return Quartiles{at(0.25), at(0.75)};
}

Samples SamplesOf(std::vector<double> a, std::vector<double> b,
                  const std::vector<MisreadRow>& misreadA, const std::vector<MisreadRow>& misreadB,
                  std::optional<ShiftEstimate> shift) {
  Samples s;
  // The sizes are read before a and b are moved from below, so these calls must come first.
  s.misreadA = Misread(misreadA, a.size());
  s.misreadB = Misread(misreadB, b.size());
  s.a = std::move(a);
  s.b = std::move(b);
  s.shift = shift;
  return s;
}

Picture Draw(const Samples& s, double width, double height) {
  Picture p;
  p.width = width;
  p.height = height;
  // The title and key come first, because their height is the top FrameFor needs. Shapes paint in
  // list order, so the grid lies under the dots.
  p.plotTop = DrawTitleAndKey(s, width, p);
  const Frame f = FrameFor(s, width, height, p.plotTop);
  DrawValueAxis(f, p);
  DrawSample(f, s.a, s.misreadA, f.centreA, "A", kColourA, kPaleA, p);
  DrawSample(f, s.b, s.misreadB, f.centreB, "B", kColourB, kPaleB, p);
  DrawShift(f, s, width, p);
  return p;
}

Rect PlotPlace(Rect owner, Rect available, double width, double height) {
  // Shrinking first keeps right - width at or above available.left, which the clamps below need.
  width = std::min(width, available.width);
  height = std::min(height, available.height);
  const double right = available.left + available.width;
  const double bottom = available.top + available.height;
  double left = owner.left + owner.width;               // on the right
  if (left + width > right) left = owner.left - width;  // on the left
  if (left < available.left) {
    // Over it, at the edge of the screen with more room, so that as much of
    // the main window stays in view as can.
    left = right - (owner.left + owner.width) >= owner.left - available.left ? right - width
                                                                             : available.left;
  }
  left = std::clamp(left, available.left, right - width);
  const double top = std::clamp(owner.top, available.top, bottom - height);
  return {left, top, width, height};
}

// Counts ems per code point: 0.4 for narrow marks, 1.0 for m, w, M, W, % and @, 0.78 for other
// capitals, 0.66 for the rest, and 1.0 for any multi-byte code point, which is measured as 'M'.
// Bold adds 10%. E.g. "Ab" at 12 is 1.44 * 12 = 17.28.
double TextWidth(std::string_view text, double size, bool bold) {
  double ems = 0;
  for (const std::string_view point : CodePoints(text)) {
    const char c = point.size() == 1 ? point.front() : 'M';
    if (std::string_view(" .,:;'!|ijl()[]").find(c) != std::string_view::npos) {
      ems += 0.4;
    } else if (std::string_view("mwMW%@").find(c) != std::string_view::npos) {
      ems += 1.0;
    } else if (c >= 'A' && c <= 'Z') {
      ems += 0.78;
    } else {
      ems += 0.66;
    }
  }
  return ems * size * (bold ? 1.1 : 1.0);
}

std::string Description(const Samples& s) {
  std::string text = SampleSentence("A", s.a) + " " + SampleSentence("B", s.b);
  if (s.shift) {
    text += " Shift A - B (Hodges-Lehmann) " + form::Figure(s.shift->shift) + ", " +
            form::IntervalText(*s.shift) + ".";
  }
  return text;
}

std::string Svg(const Picture& picture) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Every coordinate and size is written with two decimals through Number.
  const std::string w = Number(picture.width);
  const std::string h = Number(picture.height);
  svg += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + w + R"(" height=")" + h +
         R"(" viewBox="0 0 )" + w + " " + h + "\">\n";
  svg += R"(<rect x="0" y="0" width=")" + w + R"(" height=")" + h +
         R"(" fill="#ffffff"/>)"
         "\n";
  for (const Shape& shape : picture.shapes) {
    if (const auto* line = std::get_if<Line>(&shape)) {
      svg += "<line x1=\"" + Number(line->from.x) + "\" y1=\"" + Number(line->from.y) + "\" x2=\"" +
             Number(line->to.x) + "\" y2=\"" + Number(line->to.y) + "\" stroke=\"" +
             Hex(line->colour) + "\" stroke-width=\"" + Number(line->width) + "\"/>\n";
    } else if (const auto* box = std::get_if<Box>(&shape)) {
      svg += "<rect x=\"" + Number(box->left) + "\" y=\"" + Number(box->top) + "\" width=\"" +
             Number(box->width) + "\" height=\"" + Number(box->height) + "\" fill=\"" +
             (box->fill ? Hex(*box->fill) : std::string("none")) + "\"";
      // A stroke is written only for a positive width. A box with no fill gets fill="none", which
      // leaves an outline.
      if (box->strokeWidth > 0) {
        svg += " stroke=\"" + Hex(box->stroke) + "\" stroke-width=\"" + Number(box->strokeWidth) +
               "\"";
      }
      svg += "/>\n";
    } else if (const auto* dot = std::get_if<Dot>(&shape)) {
      svg += "<circle cx=\"" + Number(dot->centre.x) + "\" cy=\"" + Number(dot->centre.y) +
             "\" r=\"" + Number(dot->radius) + "\" fill=\"" + Hex(dot->fill) + "\"/>\n";
    } else if (const auto* text = std::get_if<Text>(&shape)) {
      // Indexed by the Anchor value, so this order must match the enum's Start, Middle, End.
      static constexpr const char* kAnchors[] = {"start", "middle", "end"};
      svg += "<text x=\"" + Number(text->at.x) + "\" y=\"" + Number(text->at.y) +
             R"(" font-family="sans-serif" font-size=")" + Number(text->size) +
             "\" text-anchor=\"" + kAnchors[static_cast<int>(text->anchor)] + "\" fill=\"" +
             Hex(text->colour) + "\"" + (text->bold ? " font-weight=\"bold\"" : "") + ">";
      // The caption text goes through AppendEscaped rather than straight into the markup.
      form::AppendEscaped(svg, text->text);
      svg += "</text>\n";
    }
  }
  return svg + "</svg>\n";
}

}  // namespace mwu::plot
