#include "engine/exact_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/u_test.h"

namespace mwu {
namespace {

// Probabilities are scaled down by this whenever one grows past it.
constexpr double kRescaleAbove = 1e200;

// C(t, j) / C(t, t / 2) for j = 0..limit: the ways to take j of a run of t
// tied values, all divided by the same number so that none overflows. Every
// arrangement picks once from every run, so the common divisor cancels.
std::vector<double> ScaledChoices(long long t, long long limit) {
  auto logChoose = [t](long long j) {
    return std::lgamma(static_cast<double>(t) + 1) - std::lgamma(static_cast<double>(j) + 1) -
           std::lgamma(static_cast<double>(t - j) + 1);
  };
  const double logMost = logChoose(t / 2);
  std::vector<double> w(static_cast<std::size_t>(limit) + 1);
  for (long long j = 0; j <= limit; ++j) {
    w[static_cast<std::size_t>(j)] = t == 1 ? 1.0 : std::exp(logChoose(j) - logMost);
  }
  return w;
}

}  // namespace

std::vector<TieRun> AllRuns(const std::vector<TieRun>& ties, long long n) {
  std::vector<TieRun> runs;
  long long at = 0;  // the next place to fill, from 0
  auto alone = [&](long long until) {
    for (; at < until; ++at) runs.push_back({1, 2 * at + 2});
  };
  for (const TieRun& tie : ties) {
    alone(FirstPlace(tie));
    runs.push_back(tie);
    at += tie.size;
  }
  alone(n);
  return runs;
}

std::optional<RankSumDistribution> CountRankSums(const std::vector<TieRun>& runs, long long countA,
                                                 double maxWork) {
  long long n = 0;
  long long doubledTotal = 0;
  for (const TieRun& run : runs) {
    n += run.size;
    doubledTotal += run.size * run.doubledRank;
  }
  const long long countB = n - countA;
  if (countA <= 0 || countB <= 0) return std::nullopt;
  // Count the smaller sample: its distance from its mean is the other's too.
  const long long m = std::min(countA, countB);
  const long long maxSum = m * runs.back().doubledRank;

  // Work: for every run, every row, every sum it reaches, every way to take
  // values from the run.
  double work = 0;
  long long counted = 0;
  for (const TieRun& run : runs) {
    counted += run.size;
    for (long long k = 0; k <= std::min(m, counted); ++k) {
      work += static_cast<double>(std::min(run.size, k) + 1) *
              static_cast<double>(std::min(maxSum, k * run.doubledRank) + 1);
    }
    if (work > maxWork) return std::nullopt;
  }

  // f[k][s]: weight of taking k values, so far, with doubled rank sum s; one
  // row of maxSum + 1 sums per k.
  const auto width = static_cast<std::size_t>(maxSum) + 1;
  std::vector<double> f((static_cast<std::size_t>(m) + 1) * width, 0.0);
  auto row = [&](long long k) { return f.data() + static_cast<std::size_t>(k) * width; };
  row(0)[0] = 1.0;
  double bound = 1.0;  // no weight is larger than this
  long long seen = 0;
  for (const TieRun& run : runs) {
    seen += run.size;
    const std::vector<double> w = ScaledChoices(run.size, std::min(run.size, m));
    // Rows from the top down, so that each reads the rows below as they were
    // before this run.
    for (long long k = std::min(m, seen); k >= 0; --k) {
      double* to = row(k);
      const auto reach = static_cast<std::size_t>(std::min(maxSum, k * run.doubledRank));
      if (w[0] != 1.0) {
        for (std::size_t s = 0; s <= reach; ++s) to[s] *= w[0];
      }
      for (long long j = 1; j <= std::min(run.size, k); ++j) {
        const auto shift = static_cast<std::size_t>(j * run.doubledRank);
        if (shift > reach) break;
        const double* from = row(k - j);
        const double weight = w[static_cast<std::size_t>(j)];
        for (std::size_t s = shift; s <= reach; ++s) to[s] += weight * from[s - shift];
      }
    }
    // No weight grows by more than the run's weights added up (each at most
    // 1): rescale only when that bound could overflow.
    bound *= static_cast<double>(std::min(run.size, m) + 1);
    if (bound > kRescaleAbove) {
      for (double& v : f) v /= kRescaleAbove;
      bound /= kRescaleAbove;
    }
  }
  RankSumDistribution out{m, n, doubledTotal, countA <= countB, {}, 0};
  out.weights.assign(row(m), row(m) + width);
  for (const double v : out.weights) out.total += v;
  return out;
}

namespace {

// Every P value of an observed rank sum of A in a counted distribution.
struct Tails {
  double twoSided;
  OneSidedP oneSided;
};
Tails TailsOf(const RankSumDistribution& d, long long doubledRankSumA) {
  // The counted sample's rank sum: A's, or the total less A's.
  const long long observed = d.smallerIsA ? doubledRankSumA : d.doubledTotal - doubledRankSumA;
  // Doubled distances from the mean, m (N + 1), compared as whole numbers.
  const long long mean = d.m * (d.n + 1);
  const long long distance = std::llabs(observed - mean);
  long double far = 0;
  long double atMost = 0;
  long double atLeast = 0;
  for (std::size_t s = 0; s < d.weights.size(); ++s) {
    const auto sum = static_cast<long long>(s);
    if (std::llabs(sum - mean) >= distance) far += d.weights[s];
    if (sum <= observed) atMost += d.weights[s];
    if (sum >= observed) atLeast += d.weights[s];
  }
  auto share = [&](long double part) { return std::min(1.0, static_cast<double>(part / d.total)); };
  // The counted sample's sum at most the observed one is A's at least it
  // when the counted sample is B.
  const double lower = share(atMost);
  const double upper = share(atLeast);
  return {share(far), d.smallerIsA ? OneSidedP{lower, upper, true} : OneSidedP{upper, lower, true}};
}

}  // namespace

std::optional<double> ExactTwoSidedP(const std::vector<TieRun>& runs, long long countA,
                                     long long doubledRankSumA, double maxWork) {
  const auto counted = CountRankSums(runs, countA, maxWork);
  if (!counted) return std::nullopt;
  return TailsOf(*counted, doubledRankSumA).twoSided;
}

TestPValues PValuesOf(const TestResult& result) {
  if (result.countA == 0 || result.countB == 0) return {};
  const auto a = static_cast<double>(result.countA);
  const auto b = static_cast<double>(result.countB);
  const bool ties = !result.ties.empty();
  // Counting takes at least m^2 steps for a smaller sample of m: beyond the
  // limit, the runs need not even be laid out.
  if (std::min(a, b) * std::min(a, b) <= kExactWork) {
    const std::vector<TieRun> runs = AllRuns(result.ties, result.countA + result.countB);
    if (const auto counted = CountRankSums(runs, result.countA)) {
      const Tails tails = TailsOf(*counted, result.doubledRankSumA);
      return {PValue{tails.twoSided, true}, tails.oneSided, ties};
    }
  }
  // For samples of 20 or more, the deviate as the verdict shows it, so that
  // P and the verdict agree.
  const double u = std::min(result.uA, result.uB);
  const double z =
      result.deviate ? *result.deviate : (u - a * b / 2) / std::sqrt(a * b * (a + b + 1) / 12);
  const double twoSided = std::erfc(std::fabs(z) / std::sqrt(2.0));
  // The one-sided ones from A's rank-sum deviate, unrounded.
  const double zA = (result.rankSumA - a * (a + b + 1) / 2) / std::sqrt(a * b * (a + b + 1) / 12);
  const double below = std::erfc(-zA / std::sqrt(2.0)) / 2;  // Phi(zA)
  return {PValue{twoSided, false}, OneSidedP{below, 1 - below, false}, ties};
}

std::optional<OneSidedP> OneSidedPValues(const TestResult& result) {
  return PValuesOf(result).oneSided;
}

std::optional<PValue> TwoSidedPValue(const TestResult& result) {
  return PValuesOf(result).twoSided;
}

}  // namespace mwu
