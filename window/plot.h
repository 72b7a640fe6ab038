#ifndef MWU_WINDOW_PLOT_H
#define MWU_WINDOW_PLOT_H

// The plot of the two samples, for every toolkit: both samples on one value
// axis side by side (each value a dot, or a histogram strip for a large
// sample), each with its quartile box and median, and beside them the
// Hodges-Lehmann shift A - B with its 95% interval on a difference axis of
// the same scale, its zero at B's median. The plot is a list of shapes in
// the window's own units (pixels at 96 dots per inch); a front-end only
// paints them, and Svg writes them as a drawing.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/entry_list.h"
#include "engine/estimates.h"
#include "engine/u_test.h"
#include "window/colour.h"

namespace mwu::plot {

struct Point {
  double x, y;
};

struct Line {
  Point from, to;
  double width;
  form::Colour colour;
};

struct Box {
  double left, top, width, height;
  std::optional<form::Colour> fill;  // none: an outline only
  form::Colour stroke;
  double strokeWidth;  // 0: no outline
};

struct Dot {
  Point centre;
  double radius;
  form::Colour fill;
};

// Where a text stands against its point: the point is on its baseline, at
// its start, middle or end.
enum class Anchor { Start, Middle, End };

struct Text {
  Point at;
  std::string text;  // UTF-8, one line
  double size;       // the font's height in units
  Anchor anchor;
  bool bold;
  form::Colour colour;
};

using Shape = std::variant<Line, Box, Dot, Text>;

// Shapes in the order they are painted, on a white ground of the given size.
// The title and the key stand above `plotTop`, where the axes begin.
struct Picture {
  double width = 0, height = 0;
  std::vector<Shape> shapes;
  double plotTop = 0;
};

// The plot window's size when it opens, and the smallest it can be made,
// at which nothing in it overlaps; in units (pixels at 96 dots per inch).
inline constexpr double kDefaultWidth = 720;
inline constexpr double kDefaultHeight = 520;
inline constexpr double kMinimumWidth = 480;
inline constexpr double kMinimumHeight = 400;
// The plot window's title, which is also its accessible name.
inline constexpr const char* kTitle = "Plot of samples A and B";

// A rectangle on the screen, in any one unit.
struct Rect {
  double left, top, width, height;
};
// Where the plot window opens, `width` by `height` with its frame: beside
// the main window (`owner`, its frame), on its right where there is room
// within `available` (the screen's area free of panels and task bars),
// otherwise on its left, otherwise over it at the side of the screen with
// more room; level with the owner's top; always within `available`, shrunk
// to it where it is larger.
Rect PlotPlace(Rect owner, Rect available, double width, double height);

// About how wide `text` (UTF-8) is in a sans-serif font `size` units high:
// a little more than the width of its characters in the common faces, so
// that what fits by this measure fits when painted.
double TextWidth(std::string_view text, double size, bool bold);

// A sample drawn as dots when it has at most this many values; a larger one
// as a histogram strip.
inline constexpr std::size_t kMostDots = 2000;

// What a plot shows: each sample's values ascending (as the test read them),
// which of them were not read as typed (places in that order; only for a
// sample drawn as dots), and the shift, when there is one.
struct Samples {
  std::vector<double> a, b;
  std::vector<std::size_t> misreadA, misreadB;
  std::optional<ShiftEstimate> shift;
};
// The samples of a test: `misreadA` and `misreadB` are the places of the
// values not read as typed among the samples' ranked entries, which stand
// in the order of `a` and `b`.
Samples SamplesOf(std::vector<double> a, std::vector<double> b,
                  const std::vector<MisreadRow>& misreadA, const std::vector<MisreadRow>& misreadB,
                  std::optional<ShiftEstimate> shift);

// Ticks at round values (1, 2 or 5 times a power of ten) covering [low,
// high], at most about `most` of them, ascending.
std::vector<double> Ticks(double low, double high, int most);

// The 25th and 75th percentiles of ascending values, interpolated between
// neighbours as R's quantile() does by default (type 7).
struct Quartiles {
  double lower, upper;
};
std::optional<Quartiles> QuartilesOf(std::span<const double> sorted);

// The plot of `samples` in a window of `width` by `height` units.
Picture Draw(const Samples& samples, double width, double height);

// What the plot shows, for a screen reader: per sample its count, median and
// quartiles, then the shift and its interval.
std::string Description(const Samples& samples);

// The picture as an SVG document.
std::string Svg(const Picture& picture);

}  // namespace mwu::plot

#endif  // MWU_WINDOW_PLOT_H
