// The plot of the two samples, without a toolkit: its ticks and scale, one
// dot per value at the value's height, the medians, large samples as
// histograms, the description and the SVG.

#include "window/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
  const auto dots = All<plot::Dot>(picture);
  ASSERT_EQ(dots.size(), 20u);  // one for each value
  std::vector<double> values;
  for (std::size_t i = 0; i < 20; ++i) values.push_back(ValueAt(picture, dots[i].centre.y));
  std::vector<double> expected = samples.a;
  expected.insert(expected.end(), samples.b.begin(), samples.b.end());
  for (std::size_t i = 0; i < 20; ++i) EXPECT_NEAR(values[i], expected[i], 1e-9) << i;
  // median(x) = 0.35, median(y) = 1.75
  std::vector<double> medians;
  for (const auto& line : All<plot::Line>(picture)) {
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
  for (const auto& dot : All<plot::Dot>(picture)) {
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
  EXPECT_EQ(All<plot::Dot>(picture).size(), 3u);  // B's values
  EXPECT_GT(All<plot::Box>(picture).size(), 20u);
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
