#include "window/plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/number_text.h"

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
constexpr double kDotRadius = 3;

// Where each part of the picture goes.
struct Frame {
  double left, top, right, bottom;  // the plotting area
  double centreA, centreB, centreShift, columnWidth;
  double low, high;           // the value axis, bottom to top
  int tickCount;              // about how many ticks an axis has
  std::vector<double> ticks;  // of the value axis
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

std::vector<std::size_t> Misread(const EntryList& entries, std::size_t count) {
  std::vector<std::size_t> places;
  if (count > kMostDots) return places;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (CheckReading(form::EntryValue(entries[i])).kind != Reading::Kind::AsTyped) {
      places.push_back(i);
    }
  }
  return places;
}

// The value axis: every finite value and the shift's interval, which is
// drawn at B's median plus the differences, within round ticks.
Frame FrameFor(const Samples& s, double width, double height) {
  Frame f{};
  f.left = 64;
  f.top = 34;
  f.right = width - 64;
  f.bottom = height - 62;
  const double room = std::max(f.right - f.left, 60.0);
  f.columnWidth = room * 0.37;
  f.centreA = f.left + f.columnWidth / 2;
  f.centreB = f.left + f.columnWidth * 1.5;
  f.centreShift = f.left + f.columnWidth * 2 + (room - 2 * f.columnWidth) / 2;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const std::span<const double> values : {Finite(s.a), Finite(s.b)}) {
    if (values.empty()) continue;
    low = std::min(low, values.front());
    high = std::max(high, values.back());
  }
  if (const auto medianB = Median(s.b); medianB && s.shift) {
    for (const double d : {s.shift->lower, s.shift->upper, 0.0}) {
      if (std::isfinite(*medianB + d)) {
        low = std::min(low, *medianB + d);
        high = std::max(high, *medianB + d);
      }
    }
  }
  if (!(low <= high)) {  // no finite value
    low = 0;
    high = 1;
  }
  if (high - low < 1e-300 || high - low < std::abs(high) * 1e-12) {
    const double pad = std::max(std::abs(high) * 0.1, 1.0);
    low -= pad;
    high += pad;
  }
  f.tickCount = std::max(2, static_cast<int>((f.bottom - f.top) / 45));
  f.ticks = Ticks(low, high, f.tickCount);
  f.low = std::min(low, f.ticks.front());
  f.high = std::max(high, f.ticks.back());
  return f;
}

Text Label(double x, double y, std::string text, Anchor anchor, bool bold = false,
           double size = kLabelText) {
  return Text{{x, y}, std::move(text), size, anchor, bold, kInk};
}

void DrawValueAxis(const Frame& f, Picture& p) {
  for (const double t : f.ticks) {
    const double y = f.y(t);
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
  const form::Colour warning = form::MisreadColour(kWhite);
  std::size_t next = 0;  // the next place in `misread`
  const double room = f.columnWidth * 0.62;
  for (std::size_t first = 0; first < values.size();) {
    const double row = std::floor(f.y(values[first]) / (2 * kDotRadius));
    std::size_t last = first;
    while (last < values.size() && std::floor(f.y(values[last]) / (2 * kDotRadius)) == row) ++last;
    const auto count = static_cast<double>(last - first);
    const double step = std::min(2 * kDotRadius + 0.6, count > 1 ? room / (count - 1) : 0.0);
    for (std::size_t i = first; i < last; ++i) {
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
  const auto bands = static_cast<std::size_t>(std::max(8.0, (f.bottom - f.top) / 4));
  std::vector<std::size_t> counts(bands, 0);
  for (const double v : values) {
    const double at = (std::clamp(v, f.low, f.high) - f.low) / (f.high - f.low);
    ++counts[std::min(bands - 1, static_cast<std::size_t>(at * static_cast<double>(bands)))];
  }
  const double most = static_cast<double>(*std::max_element(counts.begin(), counts.end()));
  const double band = (f.bottom - f.top) / static_cast<double>(bands);
  for (std::size_t i = 0; i < bands; ++i) {
    if (counts[i] == 0) continue;
    const double half = std::max(0.5, static_cast<double>(counts[i]) / most * f.columnWidth * 0.31);
    const double top = f.bottom - static_cast<double>(i + 1) * band;
    p.shapes.emplace_back(Box{centre - half, top, 2 * half, band, colour, colour, 0});
  }
}

void DrawSample(const Frame& f, std::span<const double> sorted,
                const std::vector<std::size_t>& misread, double centre, const char* name,
                form::Colour colour, form::Colour pale, Picture& p) {
  if (sorted.size() <= kMostDots) {
    DrawDots(f, sorted, misread, centre, colour, p);
  } else {
    DrawHistogram(f, sorted, centre, pale, p);
  }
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
  p.shapes.emplace_back(Label(centre, f.bottom + 20, name, Anchor::Middle, true));
  p.shapes.emplace_back(Label(centre, f.bottom + 36,
                              "n = " + form::WithThousands(static_cast<long long>(sorted.size())),
                              Anchor::Middle));
  if (median) {
    p.shapes.emplace_back(
        Label(centre, f.bottom + 52, "median " + form::Figure(*median), Anchor::Middle));
  }
}

// The shift as a square with its interval, on an axis of differences whose zero
// is at B's median.
void DrawShift(const Frame& f, const Samples& s, Picture& p) {
  const double x = f.centreShift;
  p.shapes.emplace_back(Label(x, f.bottom + 20, "A - B", Anchor::Middle, true));
  const auto medianB = Median(s.b);
  if (!s.shift || !medianB) return;
  const double zero = *medianB;
  const double axis = f.right;
  const double span = f.high - f.low;
  for (const double t :
       Ticks(f.low - zero, f.high - zero, std::max(2, static_cast<int>((f.bottom - f.top) / 45)))) {
    if (t < f.low - zero - span * 1e-9 || t > f.high - zero + span * 1e-9) continue;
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
  p.shapes.emplace_back(
      Label(x, f.bottom + 36, "shift " + form::Figure(s.shift->shift), Anchor::Middle));
  p.shapes.emplace_back(Label(x, f.bottom + 52, form::IntervalText(*s.shift), Anchor::Middle));
}

std::string Number(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), v, std::chars_format::fixed, 2);
  return {text, end.ptr};
}

std::string Hex(form::Colour c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t part : {c.red, c.green, c.blue}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 15];
  }
  return text;
}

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

std::vector<double> Ticks(double low, double high, int most) {
  if (!std::isfinite(low) || !std::isfinite(high) || low > high) return {};
  most = std::max(most, 2);
  const double span = high - low;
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
    ticks.push_back(t == 0 ? 0.0 : t);  // no negative zero
  }
  return ticks;
}

std::optional<Quartiles> QuartilesOf(std::span<const double> sorted) {
  if (sorted.empty()) return std::nullopt;
  auto at = [&](double p) {
    const double h = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(std::floor(h));
    const double part = h - static_cast<double>(below);
    if (part == 0 || below + 1 >= sorted.size()) return sorted[below];
    const double x = sorted[below];
    const double y = sorted[below + 1];
    return AtPrecisionOf(x + part * (y - x), std::max(std::fabs(x), std::fabs(y)));
  };
  return Quartiles{at(0.25), at(0.75)};
}

Samples SamplesOf(std::vector<double> a, std::vector<double> b, const EntryList& entriesA,
                  const EntryList& entriesB, std::optional<ShiftEstimate> shift) {
  Samples s;
  s.misreadA = Misread(entriesA, a.size());
  s.misreadB = Misread(entriesB, b.size());
  s.a = std::move(a);
  s.b = std::move(b);
  s.shift = shift;
  return s;
}

Picture Draw(const Samples& s, double width, double height) {
  Picture p;
  p.width = width;
  p.height = height;
  const Frame f = FrameFor(s, width, height);
  const std::string level = s.shift ? form::IntervalLevel(*s.shift) : "95%";
  p.shapes.emplace_back(Label(width / 2, 20,
                              "Samples A and B, and the shift A - B" +
                                  (level.empty() ? std::string() : " with its " + level + " CI"),
                              Anchor::Middle, true));
  DrawValueAxis(f, p);
  DrawSample(f, s.a, s.misreadA, f.centreA, "A", kColourA, kPaleA, p);
  DrawSample(f, s.b, s.misreadB, f.centreB, "B", kColourB, kPaleB, p);
  DrawShift(f, s, p);
  return p;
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
      if (box->strokeWidth > 0) {
        svg += " stroke=\"" + Hex(box->stroke) + "\" stroke-width=\"" + Number(box->strokeWidth) +
               "\"";
      }
      svg += "/>\n";
    } else if (const auto* dot = std::get_if<Dot>(&shape)) {
      svg += "<circle cx=\"" + Number(dot->centre.x) + "\" cy=\"" + Number(dot->centre.y) +
             "\" r=\"" + Number(dot->radius) + "\" fill=\"" + Hex(dot->fill) + "\"/>\n";
    } else if (const auto* text = std::get_if<Text>(&shape)) {
      static constexpr const char* kAnchors[] = {"start", "middle", "end"};
      svg += "<text x=\"" + Number(text->at.x) + "\" y=\"" + Number(text->at.y) +
             R"(" font-family="sans-serif" font-size=")" + Number(text->size) +
             "\" text-anchor=\"" + kAnchors[static_cast<int>(text->anchor)] + "\" fill=\"" +
             Hex(text->colour) + "\"" + (text->bold ? " font-weight=\"bold\"" : "") + ">";
      form::AppendEscaped(svg, text->text);
      svg += "</text>\n";
    }
  }
  return svg + "</svg>\n";
}

}  // namespace mwu::plot
