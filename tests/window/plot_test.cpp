// The plot of the two samples, without a toolkit: its ticks and scale, one
// dot per value at the value's height, the medians, large samples as
// histograms, the description and the SVG.

#include "window/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/u_test.h"
#include "window/presentation.h"

namespace {

namespace plot = mwu::plot;

// R's sleep data, extra hours of sleep under two drugs.
const std::string kSleepA =
    "0.7\r\n-1.6\r\n-0.2\r\n-1.2\r\n-0.1\r\n3.4\r\n3.7\r\n0.8\r\n0.0\r\n2.0";
const std::string kSleepB = "1.9\r\n0.8\r\n1.1\r\n0.1\r\n-0.1\r\n4.4\r\n5.5\r\n1.6\r\n4.6\r\n3.4";

plot::Samples SamplesOf(const std::string& a, const std::string& b) {
  return *mwu::form::PresentationOf(mwu::ComputeTest(a, b)).plot;
}

template <typename T>
std::vector<T> All(const plot::Picture& picture) {
  std::vector<T> found;
  for (const plot::Shape& shape : picture.shapes) {
    if (const auto* s = std::get_if<T>(&shape)) found.push_back(*s);
  }
  return found;
}

// The shapes of the plotting area, without the title and the key above it.
template <typename T>
std::vector<T> Plotted(const plot::Picture& picture) {
  std::vector<T> found;
  for (const T& shape : All<T>(picture)) {
    double top = 0;
    if constexpr (std::is_same_v<T, plot::Dot>) top = shape.centre.y;
    if constexpr (std::is_same_v<T, plot::Line>) top = std::min(shape.from.y, shape.to.y);
    if constexpr (std::is_same_v<T, plot::Box>) top = shape.top;
    if (top >= picture.plotTop) found.push_back(shape);
  }
  return found;
}

// The value at height y, read off the value axis's tick labels (right
// aligned, left of the axis) as a reader of the plot would.
double ValueAt(const plot::Picture& picture, double y) {
  std::vector<std::pair<double, double>> ticks;  // height, value
  for (const auto& text : All<plot::Text>(picture)) {
    if (text.anchor == plot::Anchor::End) ticks.emplace_back(text.at.y - 4, std::stod(text.text));
  }
  EXPECT_GE(ticks.size(), 2u);
  const auto [y0, v0] = ticks.front();
  const auto [y1, v1] = ticks.back();
  return v0 + (y - y0) * (v1 - v0) / (y1 - y0);
}

TEST(Plot, TicksAreRoundAndCoverTheRange) {
  const struct {
    double low, high;
    int most;
    std::vector<double> ticks;
  } cases[] = {
      {0, 10, 5, {0, 2, 4, 6, 8, 10}},
      {0.7, 5.5, 6, {0, 1, 2, 3, 4, 5, 6}},
      {-1.6, 5.5, 8, {-2, -1, 0, 1, 2, 3, 4, 5, 6}},
      {-1.6, 5.5, 3, {-5, 0, 5, 10}},
      {1e6, 1e6 + 3, 4, {1e6, 1e6 + 1, 1e6 + 2, 1e6 + 3}},
      {0.0012, 0.0047, 5, {0.001, 0.002, 0.003, 0.004, 0.005}},
      {3, 3, 5, {3}},
  };
  for (const auto& c : cases) {
    const std::vector<double> ticks = plot::Ticks(c.low, c.high, c.most);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << " to " << c.high;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12 * std::max(1.0, std::abs(c.ticks[i])));
    }
  }
  EXPECT_TRUE(plot::Ticks(1, 0, 5).empty());
  EXPECT_TRUE(plot::Ticks(0, INFINITY, 5).empty());
}

TEST(Plot, QuartilesInterpolateAsR) {
  // x <- c(0.7,-1.6,-0.2,-1.2,-0.1,3.4,3.7,0.8,0.0,2.0); quantile(x, c(.25,.75)): -0.175, 1.700
  const auto sleep = plot::QuartilesOf(SamplesOf(kSleepA, kSleepB).a);
  ASSERT_TRUE(sleep);
  EXPECT_NEAR(sleep->lower, -0.175, 1e-12);
  EXPECT_NEAR(sleep->upper, 1.7, 1e-12);
  // quantile(1:10, c(.25,.75)): 3.25, 7.75
  const std::vector<double> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_DOUBLE_EQ(plot::QuartilesOf(ten)->lower, 3.25);
  EXPECT_DOUBLE_EQ(plot::QuartilesOf(ten)->upper, 7.75);
  EXPECT_FALSE(plot::QuartilesOf({}));
}

// Every value a dot at its own height, each sample's median a line at the
// median's height, and the shift's dot at B's median plus the shift.
TEST(Plot, SmallSamplesAreDotsAtTheirValues) {
  const plot::Samples samples = SamplesOf(kSleepA, kSleepB);
  const plot::Picture picture = plot::Draw(samples, 800, 500);
  const auto dots = Plotted<plot::Dot>(picture);
  ASSERT_EQ(dots.size(), 20u);  // one for each value
  std::vector<double> values;
  for (std::size_t i = 0; i < 20; ++i) values.push_back(ValueAt(picture, dots[i].centre.y));
  std::vector<double> expected = samples.a;
  expected.insert(expected.end(), samples.b.begin(), samples.b.end());
  for (std::size_t i = 0; i < 20; ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
  // median(x) = 0.35, median(y) = 1.75
  std::vector<double> medians;
  for (const auto& line : Plotted<plot::Line>(picture)) {
    if (line.width == 2) medians.push_back(ValueAt(picture, line.from.y));
  }
  ASSERT_EQ(medians.size(), 2u);
  EXPECT_NEAR(medians[0], 0.35, 1e-9);
  EXPECT_NEAR(medians[1], 1.75, 1e-9);
  // The shift: a square at B's median plus the shift, right of both samples.
  const plot::Box shift = All<plot::Box>(picture).back();
  EXPECT_NEAR(ValueAt(picture, shift.top + shift.height / 2), 1.75 + samples.shift->shift, 1e-9);
  EXPECT_LT(dots[9].centre.x, dots[10].centre.x);
  EXPECT_LT(dots[19].centre.x, shift.left);
}

TEST(Plot, ValuesNotReadAsTypedAreInTheWarningColour) {
  const plot::Picture picture = plot::Draw(SamplesOf("1,5\r\n2\r\n3", "4\r\n5"), 640, 480);
  const mwu::form::Colour warning = mwu::form::MisreadColour({255, 255, 255});
  int warned = 0;
  for (const auto& dot : Plotted<plot::Dot>(picture)) {
    const bool same = dot.fill.red == warning.red && dot.fill.green == warning.green &&
                      dot.fill.blue == warning.blue;
    if (same) {
      ++warned;
      EXPECT_NEAR(ValueAt(picture, dot.centre.y), 1, 1e-9);  // "1,5" read as 1
    }
  }
  EXPECT_EQ(warned, 1);
}

// Above kMostDots values a sample is a histogram: its bars hold every value.
TEST(Plot, LargeSamplesAreHistograms) {
  std::string a;
  for (int v = 1; v <= 3000; ++v) a += std::to_string(v % 97) + "\r\n";
  const plot::Picture picture = plot::Draw(SamplesOf(a, "5\r\n6\r\n7"), 800, 600);
  EXPECT_EQ(Plotted<plot::Dot>(picture).size(), 3u);  // B's values
  EXPECT_GT(All<plot::Box>(picture).size(), 20u);
}

// Where a text stands, by the same measure the layout uses: from a little
// above its baseline (its capitals) to a little below (its descenders).
struct Extent {
  double left, top, right, bottom;
};
Extent ExtentOf(const plot::Text& t) {
  const double width = plot::TextWidth(t.text, t.size, t.bold);
  const double left = t.anchor == plot::Anchor::Start    ? t.at.x
                      : t.anchor == plot::Anchor::Middle ? t.at.x - width / 2
                                                         : t.at.x - width;
  return {left, t.at.y - 0.75 * t.size, left + width, t.at.y + 0.2 * t.size};
}

// At the smallest size and the usual one, with figures short and long and
// a million values: every text inside the picture and clear of the others,
// a key to the marks, and the difference axis titled.
TEST(Plot, NothingOverlapsAtAnySize) {
  std::string wide;
  std::string million;
  for (int v = 1; v <= 40; ++v) wide.append("-12345.678901").append(std::to_string(v)).append("\n");
  for (int v = 0; v < 1'000'000; ++v) million += std::to_string(165 + (v % 1000) / 997.0) + "\n";
  const plot::Samples cases[] = {
      SamplesOf(kSleepA, kSleepB),
      SamplesOf("1,5\r\n2\r\n3", "4\r\n5"),
      SamplesOf(wide, "-0.000123456789\n7e5\n"),
      SamplesOf(million, million + "165.0001\n"),
      SamplesOf("", "1"),
  };
  for (const auto& samples : cases) {
    for (const auto& [width, height] : {std::pair{plot::kMinimumWidth, plot::kMinimumHeight},
                                        std::pair{plot::kDefaultWidth, plot::kDefaultHeight}}) {
      const plot::Picture picture = plot::Draw(samples, width, height);
      const auto texts = All<plot::Text>(picture);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const Extent e = ExtentOf(texts[i]);
        EXPECT_TRUE(e.left >= 0 && e.right <= width && e.top >= 0 && e.bottom <= height)
            << texts[i].text << " at " << width << " x " << height;
        for (std::size_t j = 0; j < i; ++j) {
          const Extent o = ExtentOf(texts[j]);
          const bool apart =
              e.right <= o.left || o.right <= e.left || e.bottom <= o.top || o.bottom <= e.top;
          EXPECT_TRUE(apart) << '"' << texts[i].text << "\" and \"" << texts[j].text << "\" at "
                             << width << " x " << height;
        }
      }
      std::vector<std::string> words(texts.size());
      std::transform(texts.begin(), texts.end(), words.begin(),
                     [](const plot::Text& t) { return t.text; });
      for (const char* shown : {"quartiles", "median"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), shown), words.end()) << shown;
      }
      if (samples.shift) {
        EXPECT_NE(std::find(words.begin(), words.end(), "A - B"), words.end());
        EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                [](const std::string& w) { return w.starts_with("shift, "); }));
      }
    }
  }
}

// The plot opens beside the main window, on its right where there is room,
// else on its left, always within the screen's free area.
TEST(Plot, OpensBesideTheMainWindowWithinTheScreen) {
  const plot::Rect screen{0, 0, 1280, 770};  // 1280 x 800 less a panel
  const struct {
    plot::Rect owner;
    plot::Rect expected;
  } cases[] = {
      {{10, 10, 500, 400}, {510, 10, 720, 520}},     // room on the right
      {{600, 100, 500, 400}, {0, 100, 720, 520}},    // on the left, clamped
      {{300, 400, 500, 400}, {800, 250, 480, 520}},  // would run below the screen
  };
  for (const auto& c : cases) {
    const plot::Rect r = plot::PlotPlace(c.owner, screen, 720, 520);
    EXPECT_GE(r.left, screen.left);
    EXPECT_GE(r.top, screen.top);
    EXPECT_LE(r.left + r.width, screen.left + screen.width);
    EXPECT_LE(r.top + r.height, screen.top + screen.height);
    EXPECT_EQ(r.width, 720);
    EXPECT_EQ(r.height, 520);
  }
  EXPECT_EQ(plot::PlotPlace({10, 10, 500, 400}, screen, 720, 520).left, 510);
  // No room on either side of the main window: over it, at the screen's
  // right edge, leaving its left part in view.
  EXPECT_EQ(plot::PlotPlace({0, 0, 805, 554}, screen, 720, 520).left, 560);
  EXPECT_EQ(plot::PlotPlace({470, 0, 805, 554}, screen, 720, 520).left, 0);
  EXPECT_EQ(plot::PlotPlace({300, 400, 500, 400}, screen, 720, 520).top, 250);
  // A screen smaller than the plot: the plot fills it.
  const plot::Rect small = plot::PlotPlace({0, 0, 500, 400}, {0, 0, 640, 480}, 720, 520);
  EXPECT_EQ(small.left, 0);
  EXPECT_EQ(small.width, 640);
  EXPECT_EQ(small.height, 480);
}

TEST(Plot, DescriptionSaysWhatThePlotShows) {
  EXPECT_EQ(plot::Description(SamplesOf(kSleepA, kSleepB)),
            "Sample A: 10 values, median 0.35, quartiles -0.175 and 1.7. "
            "Sample B: 10 values, median 1.75, quartiles 0.875 and 4.15. "
            "Shift A - B (Hodges-Lehmann) -1.35, 95% CI -3.5 to 0.");
  EXPECT_EQ(plot::Description(SamplesOf("", "1")),
            "Sample A: 0 values. Sample B: 1 value, median 1, quartiles 1 and 1.");
}

TEST(Plot, SvgHasEveryShape) {
  const plot::Picture picture = plot::Draw(SamplesOf(kSleepA, kSleepB), 800, 500);
  const std::string svg = plot::Svg(picture);
  auto count = [&](const std::string& tag) {
    std::size_t n = 0;
    for (auto at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<circle "), All<plot::Dot>(picture).size());
  EXPECT_EQ(count("<text "), All<plot::Text>(picture).size());
  EXPECT_EQ(count("<line "), All<plot::Line>(picture).size());
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
  plot::Picture odd;
  odd.shapes.emplace_back(plot::Text{{0, 0}, "a < b & \"c\"", 10, plot::Anchor::Start, false, {}});
  EXPECT_NE(plot::Svg(odd).find(">a &lt; b &amp; &quot;c&quot;</text>"), std::string::npos);
}

}  // namespace
