#ifndef MWU_ENGINE_EXACT_P_H
#define MWU_ENGINE_EXACT_P_H

// The P values of the test: exact, ties included, wherever the exact
// distribution of U can be counted within a fixed amount of work; otherwise
// from the normal approximation, corrected for ties and for continuity.

#include <cstdint>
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

// Inner steps that counting may take: about a quarter of a second on an
// ordinary machine (see `make bench`).
inline constexpr double kExactWork = 3e8;

// The exact null distribution of U(A), doubled so that it is a whole number:
// every way of choosing which countA of the ranked values belong to sample A
// is equally likely, and tied values keep their shared rank, so ties are
// handled exactly, not by a correction. `weight[i]` is proportional to the
// probability that 2 U(A) = first + step * i; `total` is their sum.
struct UDistribution {
  long long countA = 0;
  long long countB = 0;
  long long first = 0;
  long long step = 1;
  std::vector<double> weight;
  long double total = 0;
};

// Counts the distribution for a ranking of n values with the runs of ties
// `ties` (as TestResult keeps them), A holding countA of the values:
// - without ties, exactly, in whole numbers modulo a few primes put together
//   by the Chinese remainder theorem: the generating function of U, the
//   product over i = 1..m of (1 - q^(n' + i)) / (1 - q^i) for samples of
//   m <= n' values, taken one factor at a time on the lower half of the
//   coefficients (the rest mirror them). Its subtractions would cost a
//   floating-point count its digits (a count in doubles is 1 % off at 300
//   a side); whole numbers lose none. m^2 n' steps for each prime, so
//   samples of about 300 a side;
// - with ties, run by run of tied values, keeping for each count of the
//   smaller sample's values taken so far only the rank sums it can reach,
//   in steps of the greatest common divisor of the runs' scores so far; the
//   last run is taken whole. Weights below 1e-30 of the largest are not
//   carried on. Cheap for few distinct values (two values at any size,
//   five at a few hundred a side) and for small samples.
// Nothing when a sample is empty, when counting would take more than
// `maxWork` steps, or when its memory cannot be had.
[[nodiscard]] std::optional<UDistribution> CountU(const std::vector<TieRun>& ties, long long n,
                                                  long long countA, double maxWork = kExactWork);

// The one-sided P values: "A smaller" is P(U(A) <= observed), the
// probability of a rank sum of A at most the observed one; "A larger" is
// P(U(A) >= observed).
struct OneSidedP {
  double smaller;
  double larger;
  bool exact;  // counted exactly; otherwise the normal approximation
};

struct PValue {
  double value;  // two-sided
  bool exact;    // counted exactly; otherwise the normal approximation
};

struct TestPValues {
  std::optional<PValue> twoSided;
  std::optional<OneSidedP> oneSided;
  bool ties = false;  // two or more values share a rank
};

// The P values of an observed 2 U(A) in a counted distribution: the
// two-sided one is the probability of a U(A) at least as far from its mean,
// nA nB / 2, as the observed one.
[[nodiscard]] TestPValues ExactPValues(const UDistribution& counted, long long doubledUA,
                                       bool ties);

// The exact P values alone, for a few distinct values whose whole
// distribution is too large to count (five-point answers, a thousand a
// side): every way to take the smaller sample's values from the runs but
// the last three is counted by rows, as CountU counts; then every way to
// take from the third last; and the last two are looked up in a table of
// added-up weights, since the sum falls as more is taken of the second last
// and less of the last. Nothing without ties, for more than 12 distinct
// values, or where that work exceeds `maxWork`.
[[nodiscard]] std::optional<TestPValues> ExactTailPValues(const std::vector<TieRun>& ties,
                                                          long long n, long long countA,
                                                          long long doubledUA,
                                                          double maxWork = kExactWork);

// The P values from the normal approximation of U(A), as R's
// wilcox.test(correct = TRUE) computes them: mean nA nB / 2, variance
// nA nB / 12 ((N + 1) - tieSum / (N (N - 1))) with tieSum the sum of
// t^3 - t over the runs of t tied values, and a continuity correction of
// 1/2; one-sided P(U(A) <= u) = Phi((u - mean + 1/2) / sd) and
// P(U(A) >= u) = 1 - Phi((u - mean - 1/2) / sd); the two-sided P twice the
// smaller of those, at most 1. All 1 when every value is tied.
[[nodiscard]] TestPValues NormalPValues(long long countA, long long countB, long long doubledUA,
                                        double tieSum);

// The sum of t^3 - t over runs of t tied values.
[[nodiscard]] double TieSum(const std::vector<TieRun>& ties);

// Where the ends of the shift's confidence interval stand among the nA nB
// differences a - b sorted ascending (from 1), by inverting the exact test
// at two-sided level `alpha`: the interval holds every shift d at which the
// test of A - d against B, whose U(A) is the number of differences above d
// with those equal to d counted half, is not rejected by the counted
// distribution's tails of `alpha` / 2. Without ties these are R's
// wilcox.test(conf.int = TRUE) places. An end that no shift reaches (samples
// too small for the level) is the first or the last difference. `level` is
// the confidence the interval reaches: the probability, under the counted
// distribution, of the values of U(A) the test accepts, at least
// 1 - alpha, less those an end that no shift reaches cannot hold (90 % for
// samples of 3 and 3, whose interval, every difference, misses the shift
// when all differences lie on one side of it).
struct IntervalPlaces {
  std::uint64_t lower;
  std::uint64_t upper;
  double level;
};
[[nodiscard]] IntervalPlaces ExactIntervalPlaces(const UDistribution& counted, double alpha = 0.05);

// The P values of an observed 2 U(A): from `counted` (CountU's distribution)
// where it was counted, else ExactTailPValues where that can count, else
// NormalPValues. Nothing when a sample is empty.
[[nodiscard]] TestPValues PValuesFrom(const std::optional<UDistribution>& counted,
                                      const std::vector<TieRun>& ties, long long n,
                                      long long countA, long long doubledUA);

// The same for a computed test, counting its distribution anew. Nothing when a sample is empty.
[[nodiscard]] TestPValues PValuesOf(const TestResult& result);
[[nodiscard]] std::optional<PValue> TwoSidedPValue(const TestResult& result);
[[nodiscard]] std::optional<OneSidedP> OneSidedPValues(const TestResult& result);

}  // namespace mwu

#endif  // MWU_ENGINE_EXACT_P_H
