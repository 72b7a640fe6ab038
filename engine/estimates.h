#ifndef MWU_ENGINE_ESTIMATES_H
#define MWU_ENGINE_ESTIMATES_H

// What a report gives beside the test: each sample's median, the
// Hodges-Lehmann shift between the samples with its 95% confidence interval,
// and effect sizes, from the numbers the test read (TestResult's sorted
// samples and U values).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/exact_p.h"

namespace mwu {

struct TestResult;

// Sorts `values` (no NaN) ascending: by their bits, in a few passes, for a
// large sample; by comparing them for a small one.
void SortAscending(std::vector<double>& values);

// How many significant digits a figure keeps of the values it comes from:
// those of FormatNumber.
inline constexpr int kFigureDigits = 15;

// `value`, found from values as large as `scale` (a difference of two of
// them, or their mean), rounded at the place of scale's 15th significant
// digit: the digits the values carry, and none of the binary noise below
// them. 8.5 - 8.6 gives -0.09999999999999964; at the precision of 8.6 it is
// -0.1. Infinities and NaN as they are.
[[nodiscard]] double AtPrecisionOf(double value, double scale);

// The median of values sorted ascending: the middle value, or the mean of
// the two middle values for an even count (at their precision, see
// AtPrecisionOf). Nothing for no values.
[[nodiscard]] std::optional<double> Median(std::span<const double> sorted);

// The k-th smallest (from 1) of the differences a - b over every a of `a`
// and every b of `b`, both sorted ascending, found without forming the
// differences: a randomized selection that counts the differences below a
// pivot in one pass over both samples and keeps, row by row, only the
// candidates still in play. k must lie between 1 and a.size() * b.size();
// each sample holds fewer than 2^32 values.
[[nodiscard]] double KthDifference(std::span<const double> a, std::span<const double> b,
                                   std::uint64_t k);

// The Hodges-Lehmann shift A - B (the median of every difference a - b) and
// its 95% confidence interval [d(lower), d(upper)], d(1) <= d(2) <= ... the
// sorted differences, each at the precision of the values it comes from
// (AtPrecisionOf: a difference at the larger of its two values, the mean of
// the two middle differences at the larger of them):
// - exact wherever the distribution of U can be counted (CountU), ties
//   included, within `maxWork` steps: the places ExactIntervalPlaces gives
//   by inverting the exact test; without ties, those of R's
//   wilcox.test(x, y, conf.int = TRUE);
//   where values are so tied that this interval would not hold the
//   estimate, the normal approximation's interval instead;
// - otherwise from the normal approximation with the tie correction:
//   lower = ceil(nA nB / 2 - 0.5 - 1.959964 sigma), upper = nA nB + 1 - lower,
//   sigma = sqrt(nA nB / 12 ((N + 1) - sum(t^3 - t) / (N (N - 1)))).
// Places are at least 1 and at most nA nB. `a` and `b` are sorted ascending
// (as TestResult keeps them). A value read as infinity is infinitely large: a
// difference with it is infinite, so that it moves the shift as one far
// value does; infinite minus infinite of the same sign is undefined, and a
// figure it decides (one that such differences could move) is NaN. Nothing
// when a sample is empty (or holds 2^32 values or more).
struct ShiftEstimate {
  double shift;
  double lower;
  double upper;
  bool exact;    // the interval's places from the exact distribution
  double level;  // the confidence it reaches: exact, or 0.95 for the normal
                 // approximation
};
[[nodiscard]] std::optional<ShiftEstimate> HodgesLehmannShift(std::span<const double> a,
                                                              std::span<const double> b,
                                                              double maxWork = kExactWork);
// The same with the places already found by inverting the exact test, or
// nothing for the normal approximation with `tieSum`, the sum of t^3 - t
// over the runs of t tied values.
[[nodiscard]] std::optional<ShiftEstimate> HodgesLehmannShift(std::span<const double> a,
                                                              std::span<const double> b,
                                                              std::optional<IntervalPlaces> exact,
                                                              double tieSum);

// Effect sizes from the test's U values (U(A) as the window shows it):
// the rank-biserial correlation (U(B) - U(A)) / (nA nB), positive when A's
// values tend to be larger, and the probability that a value of A exceeds
// one of B, ties counted half, U(B) / (nA nB). Nothing when a sample is
// empty.
struct EffectSizes {
  double rankBiserial;
  double probabilityAGreater;
};
[[nodiscard]] std::optional<EffectSizes> EffectSizesOf(const TestResult& result);

}  // namespace mwu

#endif  // MWU_ENGINE_ESTIMATES_H
