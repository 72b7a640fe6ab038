#ifndef MWU_ENGINE_EXACT_P_H
#define MWU_ENGINE_EXACT_P_H

// The two-sided P value of the test: exact, ties included, where the exact
// distribution can be counted quickly; otherwise from the normal deviate.

#include <optional>
#include <vector>

namespace mwu {

struct TestResult;

// A run of tied values in a ranked list: how many values share it and their
// common (average) rank, doubled so that it is a whole number.
struct TieRun {
  long long size;
  long long doubledRank;
};

// Where a run starts in its ranked list, from 0: a run of t values from place
// p on has the doubled rank 2p + t + 1.
[[nodiscard]] constexpr long long FirstPlace(const TieRun& run) {
  return (run.doubledRank - run.size - 1) / 2;
}

// Every run of a ranking of n values, in ascending order, from its runs of
// two or more equal values (`ties`, in ascending order): each other value
// is a run of one.
[[nodiscard]] std::vector<TieRun> AllRuns(const std::vector<TieRun>& ties, long long n);

// Work (inner steps) that ExactTwoSidedP may take: about 50 ms on an ordinary
// machine.
inline constexpr double kExactWork = 8e7;

// The exact two-sided P value: under the null hypothesis every way of
// choosing which `countA` of the ranked values belong to sample A is equally
// likely; P is the probability of a rank sum of A at least as far from its
// mean, countA (N + 1) / 2, as `doubledRankSumA` / 2. Tied values keep their
// shared rank, so ties are handled exactly, not by a correction. Counts the
// distribution of the smaller sample's rank sum run by run of tied values,
// with probabilities scaled as it goes, so that no count overflows. Returns
// nothing when a sample is empty, or when counting would take more than
// `maxWork` steps.
[[nodiscard]] std::optional<double> ExactTwoSidedP(const std::vector<TieRun>& runs,
                                                   long long countA, long long doubledRankSumA,
                                                   double maxWork = kExactWork);

// The exact distribution of the smaller sample's doubled rank sum (the
// first sample's when they are as large): `weights[s]` is proportional to
// the probability of the sum s, and `total` is their sum. Counted as
// ExactTwoSidedP counts it; nothing where that returns nothing.
struct RankSumDistribution {
  long long m = 0;             // the smaller sample's size
  long long n = 0;             // both samples'
  long long doubledTotal = 0;  // doubled rank sum of both samples
  bool smallerIsA = true;
  std::vector<double> weights;
  long double total = 0;
};
[[nodiscard]] std::optional<RankSumDistribution> CountRankSums(const std::vector<TieRun>& runs,
                                                               long long countA,
                                                               double maxWork = kExactWork);

// The one-sided P values: "A smaller" is P(rank sum of A <= observed), "A
// larger" is P(rank sum of A >= observed).
struct OneSidedP {
  double smaller;
  double larger;
  bool exact;  // counted exactly; otherwise from the normal deviate
};

struct PValue {
  double value;  // two-sided
  bool exact;    // counted exactly; otherwise from the normal deviate
};

// The P value for a computed test: exact where ExactTwoSidedP can count it,
// otherwise 2 (1 - Phi(|z|)) of the standard normal deviate, without tie or
// continuity correction; for samples of 20 or more that is the deviate
// rounded as the verdict shows it, so that P and the verdict agree. Nothing
// when a sample is empty.
[[nodiscard]] std::optional<PValue> TwoSidedPValue(const TestResult& result);

// The one-sided P values for a computed test: exact where ExactTwoSidedP can
// count, otherwise Phi(z) and 1 - Phi(z) of A's rank-sum deviate
// z = (R_A - nA (N + 1) / 2) / sqrt(nA nB (N + 1) / 12), unrounded and
// without corrections. Nothing when a sample is empty.
[[nodiscard]] std::optional<OneSidedP> OneSidedPValues(const TestResult& result);

// Both of those from the ranking's numbers and one count, and whether two or
// more values share a rank.
struct TestPValues {
  std::optional<PValue> twoSided;
  std::optional<OneSidedP> oneSided;
  bool ties = false;
};
[[nodiscard]] TestPValues PValuesOf(const TestResult& result);

}  // namespace mwu

#endif  // MWU_ENGINE_EXACT_P_H
