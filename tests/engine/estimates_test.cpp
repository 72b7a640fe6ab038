// Medians, one-sided P values, the Hodges-Lehmann shift with its interval and
// the effect sizes, against R (r-base-core) and against counting by hand.

#include "engine/estimates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/u_test.h"

namespace mwu {
namespace {

std::string Lines(const std::vector<double>& values) {
  std::string text;
  for (const double v : values) text += FormatNumber(v) + "\r\n";
  return text;
}

std::vector<double> Range(int from, int to) {
  std::vector<double> values;
  for (int v = from; v <= to; ++v) values.push_back(v);
  return values;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// R's permeability example from ?wilcox.test.
const std::vector<double> kX{0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46};
const std::vector<double> kY{1.15, 0.88, 0.90, 0.74, 1.21};

// Digits after the point in a figure as FormatNumber writes it.
std::size_t Decimals(double value) {
  const std::string text = FormatNumber(value);
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : text.size() - point - 1;
}

TEST(AtPrecisionOf, RoundsAtTheFifteenthDigitOfTheLargerValue) {
  struct Case {
    double value, scale, expected;
  };
  for (const Case& c : std::vector<Case>{
           {8.5 - 8.6, 8.6, -0.1},                  // -0.09999999999999964
           {1.234 - 1.335, 1.335, -0.101},          // -0.10099999999999998
           {0.001234 - 0.001, 0.001234, 0.000234},  // small values keep their digits
           {1e6 + 0.1 - 1e6, 1e6 + 0.1, 0.1},       // 0.10000000009313226
           {1.0000000000000002, 1, 1},
           {5e-16, 1, 0},  // below the 15th digit of 1: nothing
           {-7.25, 3, -7.25},
           {0, 3, 0},
       }) {
    EXPECT_EQ(AtPrecisionOf(c.value, c.scale), c.expected) << c.value << " at " << c.scale;
  }
  EXPECT_EQ(AtPrecisionOf(kInf, 1), kInf);
  EXPECT_TRUE(std::isnan(AtPrecisionOf(std::nan(""), 1)));
}

// ToothGrowth's len, OJ against VC: the interval's ends are differences of
// values of one decimal, 8.5 - 8.6 among them.
TEST(HodgesLehmann, FiguresCarryOnlyTheDigitsOfTheirValues) {
  // R: d <- ToothGrowth; x <- d$len[d$supp == "OJ"]; y <- d$len[d$supp == "VC"]
  //    wilcox.test(x, y, conf.int = TRUE, exact = FALSE)$conf.int  # -0.1000097 8.5000168
  //    (R finds the ends by root-finding; coin's exact inversion gives -0.1 and 8.5)
  std::vector<double> oj{15.2, 21.5, 17.6, 9.7,  14.5, 10,   8.2,  9.4,  16.5, 9.7,
                         19.7, 23.3, 23.6, 26.4, 20,   25.2, 25.8, 21.2, 14.5, 27.3,
                         25.5, 26.4, 22.4, 24.5, 24.8, 30.9, 26.4, 27.3, 29.4, 23};
  std::vector<double> vc{4.2,  11.5, 7.3,  5.8,  6.4,  10,   11.2, 11.2, 5.2,  7,
                         16.5, 16.5, 15.2, 17.3, 22.5, 17.3, 13.6, 14.5, 18.8, 15.5,
                         23.6, 18.5, 33.9, 25.5, 26.4, 32.5, 26.7, 21.5, 23.3, 29.5};
  SortAscending(oj);
  SortAscending(vc);
  const auto e = HodgesLehmannShift(oj, vc);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->lower, -0.1);
  EXPECT_EQ(e->upper, 8.5);
  EXPECT_EQ(e->shift, 4);
  EXPECT_EQ(Median(oj), 22.7);
  EXPECT_EQ(Median(vc), 16.5);

  // 10^6 values of three decimals a side: every difference has three
  // decimals, the mean of the middle two at most four.
  std::mt19937_64 random(31);
  std::normal_distribution<double> normal(0, 1);
  std::vector<double> a(1'000'000);
  std::vector<double> b(1'000'000);
  for (double& v : a) v = std::round(normal(random) * 1000) / 1000;
  for (double& v : b) v = std::round((normal(random) + 0.1) * 1000) / 1000;
  SortAscending(a);
  SortAscending(b);
  const auto big = HodgesLehmannShift(a, b);
  ASSERT_TRUE(big.has_value());
  EXPECT_LE(Decimals(big->shift), 4U) << FormatNumber(big->shift);
  EXPECT_LE(Decimals(big->lower), 3U) << FormatNumber(big->lower);
  EXPECT_LE(Decimals(big->upper), 3U) << FormatNumber(big->upper);
  EXPECT_LE(Decimals(*Median(std::span<const double>(a).first(10))), 4U);
}

TEST(Median, MiddleValueOrMeanOfTheTwo) {
  EXPECT_EQ(Median(ComputeTest("3\r\n1\r\n2\r\n10", "").sortedA), 2.5);
  EXPECT_EQ(Median(ComputeTest("", "7\r\n1,5\r\n").sortedB), 4);  // "1,5" reads as 1
  EXPECT_EQ(Median(Range(1, 20)), 10.5);
  // The mean of two values at their precision: 0.1 + (0.2 - 0.1) / 2 is
  // 0.15000000000000002.
  EXPECT_EQ(Median(std::vector<double>{0.1, 0.2}), 0.15);
  EXPECT_EQ(Median(std::vector<double>{22.6, 22.8}), 22.7);
  EXPECT_FALSE(Median({}).has_value());
}

TEST(OneSidedP, ExactAgainstR) {
  const TestResult r = ComputeTest(Lines(kX), Lines(kY));
  const auto p = OneSidedPValues(r);
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(p->exact);
  // R: wilcox.test(x, y, alternative = "greater")$p.value
  EXPECT_NEAR(p->larger, 0.1272061272, 1e-10);
  // R: wilcox.test(x, y, alternative = "less")$p.value
  EXPECT_NEAR(p->smaller, 0.8967698968, 1e-10);

  // R: wilcox.test(1:20, 21:40, alternative = "less")$p.value
  const auto typical = OneSidedPValues(ComputeTest(Lines(Range(1, 20)), Lines(Range(21, 40))));
  EXPECT_NEAR(typical->smaller, 7.254444552e-12, 1e-20);
  EXPECT_EQ(typical->larger, 1.0);
}

// Ties, counted by hand over every way to choose A's ranks.
TEST(OneSidedP, ExactWithTiesByHand) {
  // A = 1, 2 and B = 2, 3: ranks 1, 2.5 | 2.5, 4. The six choices of two
  // ranks give A's rank sum 3.5 twice, 5 twice and 6.5 twice.
  auto p = OneSidedPValues(ComputeTest("1\r\n2", "2\r\n3"));
  EXPECT_NEAR(p->smaller, 2.0 / 6, 1e-15);
  EXPECT_EQ(p->larger, 1.0);
  // A = 1, 1 and B = 1, 2: three values share rank 2. A's rank sum 4 comes
  // in three of six choices, 6 in the other three.
  p = OneSidedPValues(ComputeTest("1\r\n1", "1\r\n2"));
  EXPECT_NEAR(p->smaller, 0.5, 1e-15);
  EXPECT_EQ(p->larger, 1.0);
  // The same, from B's side: the tails swap.
  p = OneSidedPValues(ComputeTest("1\r\n2", "1\r\n1"));
  EXPECT_EQ(p->smaller, 1.0);
  EXPECT_NEAR(p->larger, 0.5, 1e-15);
}

TEST(OneSidedP, NormalBeyondCounting) {
  // Samples too large to count, every value once in each: the normal
  // approximation, its continuity correction putting both tails above 1/2.
  // R: wilcox.test(1:9000, 1:9000, exact = FALSE, correct = TRUE,
  //                alternative = "less")$p.value   # 0.500000572242, "greater" the same
  const auto p = OneSidedPValues(ComputeTest(Lines(Range(1, 9000)), Lines(Range(1, 9000))));
  EXPECT_FALSE(p->exact);
  EXPECT_NEAR(p->smaller, 0.500000572242, 1e-12);
  EXPECT_NEAR(p->larger, 0.500000572242, 1e-12);
}

struct ShiftCase {
  const char* name;
  std::vector<double> a, b;
  double shift, lower, upper;
  bool exact;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftTest : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftTest, MedianDifferenceAndInterval) {
  const ShiftCase& c = GetParam();
  std::vector<double> a = c.a;
  std::vector<double> b = c.b;
  SortAscending(a);
  SortAscending(b);
  const auto e = HodgesLehmannShift(a, b);
  ASSERT_TRUE(e.has_value());
  EXPECT_NEAR(e->shift, c.shift, 1e-12);
  EXPECT_NEAR(e->lower, c.lower, 1e-12);
  EXPECT_NEAR(e->upper, c.upper, 1e-12);
  EXPECT_EQ(e->exact, c.exact);
}

std::vector<double> Modular(int count, int times, int modulus, int plus) {
  std::vector<double> values;
  for (int i = 1; i <= count; ++i) values.push_back((i * times) % modulus + plus);
  return values;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ShiftTest,
    testing::Values(
        // R: r <- wilcox.test(x, y, conf.int = TRUE); r$estimate; r$conf.int
        // (x, y: the permeability example of ?wilcox.test)
        ShiftCase{"Permeability", kX, kY, 0.305, -0.15, 0.76, true},
        // R: wilcox.test(1:20, 21:40, conf.int = TRUE)$conf.int
        ShiftCase{"TypicalRun", Range(1, 20), Range(21, 40), -20, -24, -16, true},
        // R: a <- c(5.1, 2.2, 9.7, 4.4, 3.3, 8.8, 7.1); b <- c(6.0, 1.5, 2.9,
        //    10.2, 4.9, 5.6); wilcox.test(a, b, conf.int = TRUE)
        ShiftCase{"SevenAndSix",
                  {5.1, 2.2, 9.7, 4.4, 3.3, 8.8, 7.1},
                  {6.0, 1.5, 2.9, 10.2, 4.9, 5.6},
                  0.55,
                  -3.1,
                  4.2,
                  true},
        // R's sleep data, group 1 against group 2, with ties: the exact
        // interval, by inverting the exact test with its ties.
        // R: library(coin); confint(wilcox_test(extra ~ group, data = sleep,
        //        distribution = "exact", conf.int = TRUE))   # -3.5 0, estimate -1.35
        ShiftCase{"SleepWithTies",
                  {0.7, -1.6, -0.2, -1.2, -0.1, 3.4, 3.7, 0.8, 0.0, 2.0},
                  {1.9, 0.8, 1.1, 0.1, -0.1, 4.4, 5.5, 1.6, 4.6, 3.4},
                  -1.35,
                  -3.5,
                  0,
                  true},
        // R: x <- mtcars$mpg[mtcars$am == 0]; y <- mtcars$mpg[mtcars$am == 1]
        //    d <- data.frame(v = c(x, y), g = factor(rep(c("A", "B"), c(19, 13))))
        //    confint(wilcox_test(v ~ g, data = d, distribution = "exact",
        //                        conf.int = TRUE))   # -11.3 -2.9
        //    median(outer(x, y, "-"))                      # -6.8
        ShiftCase{"MtcarsWithTies",
                  {21.4, 18.7, 18.1, 14.3, 24.4, 22.8, 19.2, 17.8, 16.4, 17.3, 15.2, 10.4, 10.4,
                   14.7, 21.5, 15.5, 15.2, 13.3, 19.2},
                  {21, 21, 22.8, 32.4, 30.4, 33.9, 27.3, 26, 30.4, 15.8, 19.7, 15, 21.4},
                  -6.8,
                  -11.3,
                  -2.9,
                  true},
        // A large case with many ties: the normal interval.
        // R: x <- (1:300 * 37) %% 101; y <- (1:250 * 53) %% 97 + 5
        //    d <- sort(outer(x, y, "-")); t <- table(c(x, y)); nm <- 75000
        //    s <- sqrt(nm / 12 * (551 - sum(t^3 - t) / (550 * 549)))
        //    q <- ceiling(nm / 2 - 0.5 - 1.959964 * s)   # 33863
        //    c(median(d), d[q], d[nm + 1 - q])
        ShiftCase{"LargeWithTies", Modular(300, 37, 101, 0), Modular(250, 53, 97, 5), -3, -7, 2,
                  false},
        // Every difference the same, or one of two values, among far more
        // differences than are sorted directly; few distinct values, so the
        // interval is exact.
        // R: x <- rep(3, 20000); y <- rep(1, 20); median(outer(x, y, "-"))   # 2
        ShiftCase{"OneValueEach", std::vector<double>(20000, 3), std::vector<double>(20, 1), 2, 2,
                  2, true},
        // The differences are 2 (the first 200000) and 3 (the next 200020);
        // the exact interval's places are 160203 and 240208 (see
        // IntervalPlaces.InvertTheExactTestWithTies).
        // R: x <- c(rep(3, 10000), rep(4, 10001)); y <- rep(1, 20); median(outer(x, y, "-"))  # 3
        ShiftCase{"TwoValuesOfA", Modular(20001, 1, 2, 3), std::vector<double>(20, 1), 3, 2, 3,
                  true},
        // A value read as infinity is one far value: R cannot take Inf here,
        // so 1e308 stands in for it.
        // R: x <- c(1.5, 3.2, 4.8, 6.1, 2.7, 9.9, 0.4, 5.3, 7.7, 1e308)
        //    y <- c(2.0, 3.9, 5.5, 7.3, 8.4, 6.6, 1.1, 4.2, 9.1, 2.6)
        //    r <- wilcox.test(x, y, conf.int = TRUE); r$estimate; r$conf.int
        ShiftCase{"OneInfinity",
                  {1.5, 3.2, 4.8, 6.1, 2.7, 9.9, 0.4, 5.3, 7.7, kInf},
                  {2.0, 3.9, 5.5, 7.3, 8.4, 6.6, 1.1, 4.2, 9.1, 2.6},
                  0.25,
                  -3.1,
                  3.7,
                  true},
        // R: r <- wilcox.test(-x, -y, conf.int = TRUE); r$estimate; r$conf.int
        ShiftCase{"OneMinusInfinity",
                  {-1.5, -3.2, -4.8, -6.1, -2.7, -9.9, -0.4, -5.3, -7.7, -kInf},
                  {-2.0, -3.9, -5.5, -7.3, -8.4, -6.6, -1.1, -4.2, -9.1, -2.6},
                  -0.25,
                  -3.7,
                  3.1,
                  true}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

// The interval's places among the sorted differences, by inverting the exact
// test: the largest 2 U(A) whose upper tail holds 2.5 % gives the lower end,
// the smallest whose lower tail does the upper end; without ties R's. And
// the confidence each reaches.
TEST(IntervalPlaces, InvertTheExactTest) {
  // R: qwilcox(0.025, 10, 12)   # 30: places 30 and 10 * 12 + 1 - 30 = 91
  //    1 - 2 * pwilcox(29, 10, 12)   # 0.957429567337
  auto counted = CountU({}, 22, 10);
  ASSERT_TRUE(counted.has_value());
  auto places = ExactIntervalPlaces(*counted);
  EXPECT_EQ(places.lower, 30U);
  EXPECT_EQ(places.upper, 91U);
  EXPECT_NEAR(places.level, 0.957429567337, 1e-12);
  // 3 and 3 cannot reach 95 %: the first and the last difference, which
  // hold the shift unless every difference lies on one side of it.
  // R: qwilcox(0.025, 3, 3)   # 0, which R raises to 1
  //    1 - 2 * pwilcox(0, 3, 3)   # 0.9
  counted = CountU({}, 6, 3);
  places = ExactIntervalPlaces(*counted);
  EXPECT_EQ(places.lower, 1U);
  EXPECT_EQ(places.upper, 9U);
  EXPECT_NEAR(places.level, 0.9, 1e-12);
  // R: 1 - 2 * pwilcox(0, 1, 5)   # 0.666666666667
  EXPECT_NEAR(ExactIntervalPlaces(*CountU({}, 6, 1)).level, 2.0 / 3, 1e-12);
  // B: twenty 1s; A: ten thousand 3s and 10001 4s. The distribution by the
  // B values each run takes, in R:
  // R: g <- expand.grid(k1 = 0:20, k2 = 0:20); g$k3 <- 20 - g$k1 - g$k2; g <- g[g$k3 >= 0, ]
  //    w <- exp(lchoose(20, g$k1) + lchoose(10000, g$k2) + lchoose(10001, g$k3) -
  //             lchoose(20021, 20))
  //    ua2 <- 2 * 20001 * 20 - (g$k1 * 21 + g$k2 * 10041 + g$k3 * 30042 - 20 * 21)
  //    o <- order(ua2); ua2 <- ua2[o]; w <- w[o]; nm <- 20001 * 20
  //    hi <- max(ua2[rev(cumsum(rev(w))) >= 0.025]); lo <- min(ua2[cumsum(w) >= 0.025])
  //    c(ceiling((2 * nm - hi) / 2), floor((2 * nm - lo) / 2) + 1)   # 160203 240208
  //    sum(w[ua2 >= 2 * (nm - 240208 + 1) & ua2 <= 2 * (nm - 160203)])   # 0.957660365061
  counted = CountU({{20, 21}, {10000, 10041}, {10001, 30042}}, 20021, 20001);
  ASSERT_TRUE(counted.has_value());
  places = ExactIntervalPlaces(*counted);
  EXPECT_EQ(places.lower, 160203U);
  EXPECT_EQ(places.upper, 240208U);
  EXPECT_NEAR(places.level, 0.957660365061, 1e-9);
}

// Values so tied that the exact test, inverted, accepts only the lone
// difference 7.5, while the estimate is 9, half-way to the next difference
// (10.5): the normal approximation's interval, which holds it, is given.
// R: x <- rep(c(-32, -23, 12.5, 31.75), c(6, 1536, 2656, 1537))
//    y <- rep(c(-32, 5, 21), c(16, 28, 1))
//    d <- sort(outer(x, y, "-")); t <- table(c(x, y)); nm <- length(x) * length(y)
//    N <- length(x) + length(y); s <- sqrt(nm / 12 * ((N + 1) - sum(t^3 - t) / (N * (N - 1))))
//    q <- ceiling(nm / 2 - 0.5 - 1.959964 * s); c(median(d), d[q], d[nm + 1 - q])  # 9 7.5 26.75
TEST(HodgesLehmann, AnExactIntervalWithoutTheEstimateGivesWayToTheNormalOne) {
  std::vector<double> a;
  std::vector<double> b;
  for (const auto& [value, times] :
       {std::pair{-32.0, 6}, {-23.0, 1536}, {12.5, 2656}, {31.75, 1537}}) {
    a.insert(a.end(), static_cast<std::size_t>(times), value);
  }
  for (const auto& [value, times] : {std::pair{-32.0, 16}, {5.0, 28}, {21.0, 1}}) {
    b.insert(b.end(), static_cast<std::size_t>(times), value);
  }
  const auto e = HodgesLehmannShift(a, b);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->shift, 9);
  EXPECT_EQ(e->lower, 7.5);
  EXPECT_EQ(e->upper, 26.75);
  EXPECT_FALSE(e->exact);
}

TEST(HodgesLehmann, NothingForAnEmptySample) {
  EXPECT_FALSE(HodgesLehmannShift({}, std::vector<double>{1}).has_value());
}

// Infinite minus infinite is undefined: a figure is undefined (NaN) only
// where such differences could move it. Counted by hand over the sorted
// differences.
TEST(HodgesLehmann, UndefinedOnlyWhereInfinityMinusInfinityDecides) {
  // 1 - Inf, 2 - Inf, then Inf - Inf: the largest is undefined.
  auto e = HodgesLehmannShift(std::vector<double>{1, 2, kInf}, std::vector<double>{kInf});
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->shift, -kInf);
  EXPECT_EQ(e->lower, -kInf);
  EXPECT_TRUE(std::isnan(e->upper));
  e = HodgesLehmannShift(std::vector<double>{kInf}, std::vector<double>{kInf});
  EXPECT_TRUE(std::isnan(e->shift));
  // {1, 2, 3, Inf} - {1, 2, 3, Inf}: three differences of -Inf, the nine
  // finite ones (-2 -1 -1 0 0 0 1 1 2) and the undefined one, three of
  // Inf. The 8th and 9th are 0 wherever the undefined one stands.
  const std::vector<double> both{1, 2, 3, kInf};
  e = HodgesLehmannShift(both, both);
  EXPECT_EQ(e->shift, 0);
  // -Inf and Inf in the middle: their mean is undefined.
  e = HodgesLehmannShift(std::vector<double>{-kInf, kInf}, std::vector<double>{0});
  EXPECT_TRUE(std::isnan(e->shift));
  EXPECT_EQ(e->lower, -kInf);
  EXPECT_EQ(e->upper, kInf);
}

// The selection against sorting every difference: random samples up to a
// few hundred values, with ties, and equal samples.
TEST(KthDifference, AgreesWithSortingEveryDifference) {
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    const auto n = static_cast<std::size_t>(1 + rng() % 300);
    const auto m = static_cast<std::size_t>(1 + rng() % 300);
    const int spread = round % 3 == 0 ? 5 : 100000;  // few distinct values: many ties
    std::vector<double> a(n);
    std::vector<double> b(m);
    for (double& v : a) v = static_cast<double>(rng() % spread) / 8;
    for (double& v : b) v = static_cast<double>(rng() % spread) / 8;
    if (round % 10 == 1) b = a;  // equal samples
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<double> all;
    for (const double x : a) {
      for (const double y : b) all.push_back(x - y);
    }
    std::sort(all.begin(), all.end());
    for (const std::uint64_t k :
         {std::uint64_t{1}, std::uint64_t{all.size()}, std::uint64_t{(all.size() + 1) / 2},
          std::uint64_t{1 + rng() % all.size()}}) {
      ASSERT_EQ(KthDifference(a, b, k), all[k - 1]) << "round " << round << ", k " << k;
    }
  }
}

// By their bits for a large sample: the same order as comparing, negative
// numbers, zeros and infinities included.
TEST(SortAscending, AsComparingWouldSort) {
  std::mt19937 rng(8);
  std::vector<double> values(50'000);
  for (double& v : values) {
    v = std::ldexp(static_cast<double>(rng()) - 2147483648.0, static_cast<int>(rng() % 80) - 40);
  }
  values[7] = -0.0;
  values[8] = 0.0;
  values[9] = std::numeric_limits<double>::infinity();
  values[10] = -std::numeric_limits<double>::infinity();
  values[11] = -5e-324;
  std::vector<double> compared = values;
  std::sort(compared.begin(), compared.end());
  SortAscending(values);
  EXPECT_EQ(values, compared);
  std::vector<double> small{3, -1, 2};
  SortAscending(small);
  EXPECT_EQ(small, (std::vector<double>{-1, 2, 3}));
}

TEST(EffectSizes, FromTheUValues) {
  // The typical run: U(A) = 400, U(B) = 0.
  const auto e = EffectSizesOf(ComputeTest(Lines(Range(1, 20)), Lines(Range(21, 40))));
  EXPECT_EQ(e->rankBiserial, -1.0);
  EXPECT_EQ(e->probabilityAGreater, 0.0);
  // A = 1, 2 against B = 2, 3: of four pairs, A is greater in none and tied
  // in one: P(A > B) = 0.5 / 4.
  const auto tied = EffectSizesOf(ComputeTest("1\r\n2", "2\r\n3"));
  EXPECT_EQ(tied->probabilityAGreater, 0.125);
  EXPECT_EQ(tied->rankBiserial, -0.75);
  EXPECT_FALSE(EffectSizesOf(ComputeTest("", "1")).has_value());
}

}  // namespace
}  // namespace mwu
