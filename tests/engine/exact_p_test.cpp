// The exact two-sided P value, against R, R's coin package, hand-counted
// arrangements and an independent recurrence; and its normal fallback.

#include "engine/exact_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/u_test.h"

namespace {

using mwu::ComputeTest;
using mwu::TwoSidedPValue;

std::string Lines(const std::vector<int>& values) {
  std::string text;
  for (const int v : values) text += std::to_string(v) + "\r\n";
  return text;
}

double ExactP(const std::string& a, const std::string& b) {
  const auto p = TwoSidedPValue(ComputeTest(a, b));
  EXPECT_TRUE(p.has_value());
  EXPECT_TRUE(p && p->exact);
  return p ? p->value : -1;
}

// R: wilcox.test(c(19, 22, 16, 29, 24), c(20, 11, 17, 12), exact = TRUE)$p.value
//    0.1111111 (14 of the 126 arrangements)
TEST(ExactP, AgreesWithRWithoutTies) {
  EXPECT_NEAR(ExactP(Lines({19, 22, 16, 29, 24}), Lines({20, 11, 17, 12})), 14.0 / 126, 1e-12);
}

// R: library(coin); v <- c(1:10, seq(2, 24, 2)); g <- factor(rep(c("A", "B"), c(10, 12)))
//    pvalue(wilcox_test(v ~ g, distribution = "exact"))   0.01188904
TEST(ExactP, AgreesWithCoinWithTies) {
  std::vector<int> b;
  for (int v = 2; v <= 24; v += 2) b.push_back(v);
  EXPECT_NEAR(ExactP(Lines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Lines(b)), 0.01188904, 5e-9);
}

// Every arrangement of the ranks, counted by hand: which values sample A
// could hold, their rank sums, and those at least as far from the mean.
struct HandCase {
  const char* name;
  std::vector<int> a, b;
  double p;
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class ExactPByHand : public testing::TestWithParam<HandCase> {};

TEST_P(ExactPByHand, CountsEveryArrangement) {
  EXPECT_NEAR(ExactP(Lines(GetParam().a), Lines(GetParam().b)), GetParam().p, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, ExactPByHand,
    testing::Values(
        // Ranks 1, 2; A holds 1 or 2, both 0.5 from the mean 1.5.
        HandCase{"TwoValues", {1}, {2}, 1.0},
        // Ranks 1..3, A one value: sums 1, 2, 3 around 2; observed 1 -> 1 and 3.
        HandCase{"ThreeValues", {1}, {2, 3}, 2.0 / 3},
        // Ranks 1..4, A two: sums 3, 4, 5, 5, 6, 7 around 5; observed 3 -> 3 and 7.
        HandCase{"FourValuesApart", {1, 2}, {3, 4}, 2.0 / 6},
        // Ranks 1, 2.5, 2.5, 4: sums 3.5 (twice), 5 (twice), 6.5 (twice) around
        // 5; observed 3.5 -> four of six.
        HandCase{"TieInTheMiddle", {1, 2}, {2, 3}, 4.0 / 6},
        // Ranks 2, 2, 2, 4: sums 4 (three ways) and 6 (three), both 1 from 5.
        HandCase{"TieAtTheFront", {1, 1}, {1, 2}, 1.0},
        // Every value tied: every arrangement has the same sum.
        HandCase{"AllTied", {5, 5, 5}, {5, 5}, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExactP, NothingForAnEmptySample) {
  EXPECT_FALSE(TwoSidedPValue(ComputeTest("", "1\r\n2")).has_value());
  EXPECT_FALSE(TwoSidedPValue(ComputeTest("1", "")).has_value());
  EXPECT_FALSE(TwoSidedPValue(ComputeTest("", "")).has_value());
}

// Without ties, an independent count: the classic recurrence for the
// distribution of U, P(m, n, u) = m/(m+n) P(m-1, n, u-n) + n/(m+n) P(m, n-1, u),
// in long double, for samples of 64 and 64, near the largest size counted
// exactly (68 and 68).
TEST(ExactP, AgreesWithTheRecurrenceNearTheSizeLimit) {
  constexpr int kM = 64;
  constexpr int kN = 64;
  // p[m][u] for the current n; previous n in q.
  std::vector<std::vector<long double>> q(kM + 1), p(kM + 1);
  for (int n = 0; n <= kN; ++n) {
    for (int m = 0; m <= kM; ++m) {
      p[m].assign(static_cast<std::size_t>(m * n) + 1, 0.0L);
      if (m == 0 || n == 0) {
        p[m][0] = 1.0L;
        continue;
      }
      for (int u = 0; u <= m * n; ++u) {
        long double v = 0;
        if (u - n >= 0) v += static_cast<long double>(m) / (m + n) * p[m - 1][u - n];
        if (u <= m * (n - 1)) v += static_cast<long double>(n) / (m + n) * q[m][u];
        p[m][u] = v;
      }
    }
    std::swap(p, q);
  }
  const std::vector<long double>& dist = q[kM];
  // A: the odd values but the largest, and the largest value; B: the rest.
  std::vector<int> a;
  std::vector<int> b;
  for (int v = 1; v <= kM + kN; ++v) {
    ((v % 2 == 1 && v < kM + kN - 1) || v == kM + kN ? a : b).push_back(v);
  }
  ASSERT_EQ(a.size(), static_cast<std::size_t>(kM));
  const mwu::TestResult r = ComputeTest(Lines(a), Lines(b));
  const double mean = kM * kN / 2.0;
  const double far = std::fabs(r.uA - mean);
  long double expected = 0;
  for (int u = 0; u <= kM * kN; ++u) {
    if (std::fabs(u - mean) >= far) expected += dist[static_cast<std::size_t>(u)];
  }
  const auto got = TwoSidedPValue(r);
  ASSERT_TRUE(got && got->exact);
  EXPECT_NEAR(got->value, static_cast<double>(expected), 1e-12 * static_cast<double>(expected));
}

// Beyond the exact size: 2 (1 - Phi(|z|)) of the deviate the window shows.
TEST(ExactP, LargeSamplesUseTheShownDeviate) {
  std::vector<int> a;
  std::vector<int> b;
  for (int v = 1; v <= 4000; ++v) (v % 3 == 0 ? a : b).push_back(v);
  const mwu::TestResult r = ComputeTest(Lines(a), Lines(b));
  const auto p = TwoSidedPValue(r);
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(p->exact);
  const auto na = static_cast<double>(r.countA);
  const auto nb = static_cast<double>(r.countB);
  const double z = mwu::RoundDeviate((mwu::ReadNumber(r.uText) - na * nb / 2) /
                                     std::sqrt(na * nb * (na + nb + 1) / 12));
  EXPECT_DOUBLE_EQ(p->value, std::erfc(std::fabs(z) / std::sqrt(2.0)));
}

}  // namespace
