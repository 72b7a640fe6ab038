// The exact P values, against R, R's coin package, hand-counted arrangements,
// every arrangement enumerated, an independent recurrence and an exact count
// in integers; and the normal approximation beyond counting, against R.

#include "engine/exact_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// Ties and no ties, against coin's exact distribution: both one-sided P
// values and the two-sided one (a U(A) at least as far from its mean).
// R: library(coin)
//    ex <- function(x, y) { d <- data.frame(v = c(x, y),
//        g = factor(rep(c("A", "B"), c(length(x), length(y)))))
//      sapply(c("two.sided", "less", "greater"), function(alt)
//        pvalue(wilcox_test(v ~ g, data = d, distribution = "exact", alternative = alt))) }
struct CoinCase {
  const char* name;
  std::string a, b;
  double twoSided, smaller, larger;
};

void PrintTo(const CoinCase& c, std::ostream* os) { *os << c.name; }

// Lines (v * times) mod modulus for v = 1..count, plus 1 where v is a
// multiple of `bump`.
std::string Modular(int count, int times, int modulus, int plus, int bump = 0) {
  std::string text;
  for (int v = 1; v <= count; ++v) {
    text +=
        std::to_string((v * times) % modulus + plus + (bump != 0 && v % bump == 0 ? 1 : 0)) + "\n";
  }
  return text;
}

// `counts[i]` lines of the value first + i.
std::string Repeated(const std::vector<int>& counts, int first = 1) {
  std::string text;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    for (int k = 0; k < counts[i]; ++k) text += std::to_string(first + static_cast<int>(i)) + "\n";
  }
  return text;
}

class ExactPAgainstCoin : public testing::TestWithParam<CoinCase> {};

TEST_P(ExactPAgainstCoin, AllThreePValues) {
  const CoinCase& c = GetParam();
  const mwu::TestResult r = ComputeTest(c.a, c.b);
  const mwu::TestPValues& p = r.pValues;
  ASSERT_TRUE(p.twoSided && p.oneSided);
  EXPECT_TRUE(p.twoSided->exact && p.oneSided->exact);
  EXPECT_NEAR(p.twoSided->value, c.twoSided, 1e-9 * c.twoSided);
  EXPECT_NEAR(p.oneSided->smaller, c.smaller, 1e-9 * c.smaller);
  EXPECT_NEAR(p.oneSided->larger, c.larger, 1e-9 * c.larger);
  // Counting only the tails, as it is done where the whole distribution is
  // too large, gives the same (for three to twelve distinct values).
  const long long n = r.countA + r.countB;
  const auto tails =
      mwu::ExactTailPValues(r.ties, n, r.countA, r.doubledRankSumA - r.countA * (r.countA + 1));
  const std::size_t distinct = mwu::AllRuns(r.ties, n).size();
  if (distinct >= 3 && distinct <= 12) {
    ASSERT_TRUE(tails.has_value());
  }
  if (tails) {
    EXPECT_NEAR(tails->twoSided->value, c.twoSided, 1e-9 * c.twoSided);
    EXPECT_NEAR(tails->oneSided->smaller, c.smaller, 1e-9 * c.smaller);
    EXPECT_NEAR(tails->oneSided->larger, c.larger, 1e-9 * c.larger);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Coin, ExactPAgainstCoin,
    testing::Values(
        // R: ex(sleep$extra[1:10], sleep$extra[11:20])
        CoinCase{"SleepData", "0.7\n-1.6\n-0.2\n-1.2\n-0.1\n3.4\n3.7\n0.8\n0.0\n2.0",
                 "1.9\n0.8\n1.1\n0.1\n-0.1\n4.4\n5.5\n1.6\n4.6\n3.4", 0.0658165364, 0.0329082682,
                 0.9702093572},
        // R: ex(c(1, 2, 2, 3, 5, 5, 5, 8), c(2, 3, 3, 4, 5, 6, 9))
        CoinCase{"SmallWithTies", "1\n2\n2\n3\n5\n5\n5\n8", "2\n3\n3\n4\n5\n6\n9", 0.5488733489,
                 0.2764568765, 0.7428127428},
        // R: ex(mtcars$mpg[mtcars$am == 0], mtcars$mpg[mtcars$am == 1])
        CoinCase{"MtcarsByTransmission",
                 "21.4\n18.7\n18.1\n14.3\n24.4\n22.8\n19.2\n17.8\n16.4\n17.3\n15.2\n10.4\n10.4\n"
                 "14.7\n21.5\n15.5\n15.2\n13.3\n19.2",
                 "21\n21\n22.8\n32.4\n30.4\n33.9\n27.3\n26\n30.4\n15.8\n19.7\n15\n21.4",
                 0.001159290746, 0.000579505754, 0.999465538},
        // Likert answers, 1 to 5.
        // R: ex(rep(1:5, c(3, 5, 6, 4, 2)), rep(1:5, c(1, 3, 5, 6, 5)))
        CoinCase{"Likert20And20", Repeated({3, 5, 6, 4, 2}), Repeated({1, 3, 5, 6, 5}),
                 0.07928520348, 0.03964260174, 0.9640835215},
        // R: ex(rep(1:5, c(15, 25, 30, 20, 10)), rep(1:5, c(10, 18, 27, 27, 18)))
        CoinCase{"Likert100And100", Repeated({15, 25, 30, 20, 10}), Repeated({10, 18, 27, 27, 18}),
                 0.02018629312, 0.01009314656, 0.9899799274},
        // Two distinct values; the two-sided P is not twice the smaller
        // one-sided P, the distribution being lopsided.
        // R: ex(rep(0:1, c(130, 114)), rep(0:1, c(100, 58)))
        CoinCase{"TwoValues244And158", Repeated({130, 114}, 0), Repeated({100, 58}, 0),
                 0.05049831339, 0.9817098641, 0.02988139481}),
    [](const auto& info) { return std::string(info.param.name); });

// Every arrangement enumerated: for small samples with ties at the front,
// in the middle and at the end, each choice of which values are A's gives a
// rank sum; the P values count the choices at least as extreme.
TEST(ExactP, AgreesWithEveryArrangementEnumerated) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 4 + trial % 10;
    const int countA = 1 + static_cast<int>(rng() % static_cast<unsigned>(n - 1));
    const int distinct = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
    std::vector<int> values(static_cast<std::size_t>(n));
    for (int& v : values) v = static_cast<int>(rng() % static_cast<unsigned>(distinct));
    // Midranks, doubled, of the values sorted.
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    auto doubledRank = [&](int v) {
      const auto lo = std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
      const auto hi = std::upper_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
      return static_cast<int>(lo + hi + 1);
    };
    int observed = 0;
    for (int i = 0; i < countA; ++i) observed += doubledRank(values[static_cast<std::size_t>(i)]);
    const int mean = countA * (n + 1);
    int all = 0, far = 0, atMost = 0, atLeast = 0;
    for (unsigned mask = 0; mask < (1U << n); ++mask) {
      if (std::popcount(mask) != countA) continue;
      int sum = 0;
      for (int i = 0; i < n; ++i) {
        if ((mask >> i & 1U) != 0) sum += doubledRank(values[static_cast<std::size_t>(i)]);
      }
      ++all;
      far += std::abs(sum - mean) >= std::abs(observed - mean) ? 1 : 0;
      atMost += sum <= observed ? 1 : 0;
      atLeast += sum >= observed ? 1 : 0;
    }
    std::string a, b;
    for (int i = 0; i < n; ++i)
      (i < countA ? a : b) += std::to_string(values[static_cast<std::size_t>(i)]) + "\n";
    const mwu::TestPValues p = ComputeTest(a, b).pValues;
    SCOPED_TRACE(std::string("A = ").append(a).append(" B = ").append(b));
    ASSERT_TRUE(p.twoSided && p.twoSided->exact);
    EXPECT_NEAR(p.twoSided->value, static_cast<double>(far) / all, 1e-12);
    EXPECT_NEAR(p.oneSided->smaller, static_cast<double>(atMost) / all, 1e-12);
    EXPECT_NEAR(p.oneSided->larger, static_cast<double>(atLeast) / all, 1e-12);
  }
}

// Without ties, an independent count: the classic recurrence for the
// distribution of U, P(m, n, u) = m/(m+n) P(m-1, n, u-n) + n/(m+n) P(m, n-1, u),
// in long double, for samples of 64 and 64.
TEST(ExactP, AgreesWithTheRecurrence) {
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

// Untied samples of 300 and 300, against the generating function multiplied
// out in Python's exact integers: the tails keep their digits down to the
// single arrangement of U = 0, and the middle its digits too.
// Python: tests/reference/u_counts.py 300 300 0 1 20000 43000 44900 45000
TEST(ExactP, UntiedThreeHundredAgainstExactIntegers) {
  const auto counted = mwu::CountU({}, 600, 300);
  ASSERT_TRUE(counted.has_value());
  struct Row {
    long long u;
    double twoSided, smaller, larger;
  };
  const Row rows[] = {
      {0, 1.4802978791996818e-179, 7.401489395998409e-180, 1.0},
      {1, 2.9605957583993636e-179, 1.4802978791996818e-179, 1.0},
      {20000, 1.96256445189214e-34, 9.8128222594607e-35, 1.0},
      {43000, 0.3465560373123146, 0.1732780186561573, 0.8268425988397211},
      {44900, 0.9626482763031409, 0.48132413815157044, 0.5188634199145666},
      {45000, 1.0, 0.5000938828041236, 0.5000938828041236},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("U = " + std::to_string(row.u));
    const mwu::TestPValues p = mwu::ExactPValues(*counted, 2 * row.u, false);
    EXPECT_NEAR(p.twoSided->value, row.twoSided, 1e-10 * row.twoSided);
    EXPECT_NEAR(p.oneSided->smaller, row.smaller, 1e-10 * row.smaller);
    EXPECT_NEAR(p.oneSided->larger, row.larger, 1e-10 * row.larger);
  }
}

// Beyond counting: the normal approximation with the tie and continuity
// corrections, as R's wilcox.test(exact = FALSE, correct = TRUE) gives it;
// the two-sided P twice the smaller one-sided P.
TEST(ExactP, NormalApproximationBeyondCountingAgreesWithR) {
  struct Row {
    const char* name;
    std::string a, b;
    double twoSided, smaller, larger;
  };
  std::string a, b;
  for (int v = 1; v <= 4000; ++v) (v % 3 == 0 ? a : b) += std::to_string(v) + "\n";
  const Row rows[] = {
      // R: v <- 1:4000; a <- v[v %% 3 == 0]; b <- v[v %% 3 != 0]
      //    wilcox.test(a, b, exact = FALSE, correct = TRUE, alternative = alt)$p.value
      {"Untied1333And2667", a, b, 0.984566409591, 0.507728380536, 0.492283204796},
      // R: a <- (1:1500 * 37) %% 100; b <- (1:1500 * 53) %% 100 + (1:1500 %% 3 == 0)
      //    wilcox.test(a, b, exact = FALSE, correct = TRUE, alternative = alt)$p.value
      {"HundredValues1500And1500", Modular(1500, 37, 100, 0), Modular(1500, 53, 100, 0, 3),
       0.753073908577, 0.376536954289, 0.623479052527},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const mwu::TestResult r = ComputeTest(row.a, row.b);
    const mwu::TestPValues p = r.pValues;
    ASSERT_TRUE(p.twoSided && p.oneSided);
    EXPECT_FALSE(p.twoSided->exact);
    EXPECT_NEAR(p.twoSided->value, row.twoSided, 1e-9 * row.twoSided);
    EXPECT_NEAR(p.oneSided->smaller, row.smaller, 1e-9 * row.smaller);
    EXPECT_NEAR(p.oneSided->larger, row.larger, 1e-9 * row.larger);
    // The deviate the window shows stays uncorrected.
    const auto na = static_cast<double>(r.countA);
    const auto nb = static_cast<double>(r.countB);
    EXPECT_EQ(r.deviate, mwu::RoundDeviate((std::min(r.uA, r.uB) - na * nb / 2) /
                                           std::sqrt(na * nb * (na + nb + 1) / 12)));
  }
  // Every value tied: no spread, nothing against the null hypothesis.
  const mwu::TestPValues same =
      mwu::NormalPValues(3000, 3000, 3000LL * 3000, 6000.0 * 6000 * 6000 - 6000);
  EXPECT_EQ(same.twoSided->value, 1.0);
  EXPECT_EQ(same.oneSided->smaller, 1.0);
}

// Five-point answers, a thousand a side: too many rank sums for the whole
// distribution, but the tails are counted. They agree with the whole count
// where both can be had, with B counted from its own side, and at this size
// closely with the normal approximation.
TEST(ExactP, TailsOfFivePointAnswersAtAThousandASide) {
  const std::string a = Repeated({150, 250, 300, 200, 100});
  const std::string b = Repeated({130, 240, 300, 210, 120});
  const mwu::TestResult r = ComputeTest(a, b);
  ASSERT_TRUE(r.pValues.twoSided && r.pValues.twoSided->exact);
  ASSERT_FALSE(mwu::CountU(r.ties, 2000, 1000).has_value());
  // R: a <- rep(1:5, c(150, 250, 300, 200, 100)); b <- rep(1:5, c(130, 240, 300, 210, 120))
  //    wilcox.test(a, b, correct = TRUE)$p.value   # 0.07003385148
  EXPECT_NEAR(r.pValues.twoSided->value / 0.07003385148, 1, 1e-3);
  const mwu::TestResult swapped = ComputeTest(b, a);
  EXPECT_NEAR(swapped.pValues.twoSided->value, r.pValues.twoSided->value, 1e-12);
  EXPECT_NEAR(swapped.pValues.oneSided->smaller, r.pValues.oneSided->larger, 1e-12);

  // A tenth of the size: both ways of counting.
  const mwu::TestResult small =
      ComputeTest(Repeated({15, 25, 30, 20, 10}), Repeated({13, 24, 30, 21, 12}));
  const auto whole = mwu::CountU(small.ties, 200, 100);
  ASSERT_TRUE(whole.has_value());
  const long long doubledUA = small.doubledRankSumA - 100LL * 101;
  const mwu::TestPValues counted = mwu::ExactPValues(*whole, doubledUA, true);
  const auto tails = mwu::ExactTailPValues(small.ties, 200, 100, doubledUA);
  ASSERT_TRUE(tails.has_value());
  EXPECT_NEAR(tails->twoSided->value, counted.twoSided->value, 1e-12);
  EXPECT_NEAR(tails->oneSided->smaller, counted.oneSided->smaller, 1e-12);
  EXPECT_NEAR(tails->oneSided->larger, counted.oneSided->larger, 1e-12);
}

// Counting stops at its work limit, not at a sample size: two distinct
// values are counted at a million a side, untied samples at 300 a side.
TEST(ExactP, CountsWhereverTheWorkIsSmall) {
  EXPECT_TRUE(mwu::CountU({{900000, 900001}, {1100000, 2 * 900000 + 1100000 + 1}}, 2000000, 1000000)
                  .has_value());
  EXPECT_TRUE(mwu::CountU({}, 600, 300).has_value());
  EXPECT_FALSE(mwu::CountU({}, 2000, 1000).has_value());
}

}  // namespace
