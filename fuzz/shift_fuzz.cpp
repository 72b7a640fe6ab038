// The Hodges-Lehmann shift and the selection of one difference on two
// samples built from arbitrary bytes: runs of repeated values, so that large
// samples with many ties (the hard cases for selection) come from short
// inputs. Every call ends, and each selected difference is the one of its
// rank, checked by counting the differences below and up to it.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/estimates.h"
#include "fuzz_check.h"

namespace {

// How many differences a - b (both sorted) are below `v`, and how many are
// at most `v`: one sweep each.
std::pair<std::uint64_t, std::uint64_t> BelowAndUpTo(const std::vector<double>& a,
                                                     const std::vector<double>& b, double v) {
  std::uint64_t below = 0;
  std::uint64_t upTo = 0;
  std::size_t p = 0;
  std::size_t q = 0;
  // For each a, the b that give a difference at least v (above v) are a
  // prefix of b, longer as a grows.
  for (const double x : a) {
    while (p < b.size() && x - b[p] >= v) ++p;
    while (q < b.size() && x - b[q] > v) ++q;
    below += b.size() - p;
    upTo += b.size() - q;
  }
  return {below, upTo};
}

std::vector<double> Sample(FuzzedDataProvider& input, std::size_t most) {
  std::vector<double> values;
  const auto runs = input.ConsumeIntegralInRange<int>(1, 24);
  for (int run = 0; run < runs && values.size() < most; ++run) {
    const double value = input.ConsumeIntegral<std::int8_t>() / 4.0;
    const auto times = input.ConsumeIntegralInRange<std::size_t>(1, 4000);
    values.insert(values.end(), std::min(times, most - values.size()), value);
  }
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  constexpr std::size_t kMost = 20'000;
  const std::vector<double> a = Sample(input, kMost);
  const std::vector<double> b = Sample(input, kMost);
  const std::uint64_t pairs = std::uint64_t{a.size()} * b.size();
  const auto k = input.ConsumeIntegralInRange<std::uint64_t>(1, pairs);
  for (const std::uint64_t rank : {std::uint64_t{1}, (pairs + 1) / 2, pairs, k}) {
    const double d = mwu::KthDifference(a, b, rank);
    const auto [below, upTo] = BelowAndUpTo(a, b, d);
    FUZZ_CHECK(below < rank && rank <= upTo);
  }
  // The exact interval where a small count gives it: at the program's own
  // limit an input could take a quarter of a second.
  const auto shift = mwu::HodgesLehmannShift(a, b, 1e6);
  FUZZ_CHECK(shift.has_value());
  FUZZ_CHECK(shift->lower <= shift->shift && shift->shift <= shift->upper);
  // Within the extreme differences, but for the rounding of each figure at
  // the precision of its values.
  const double slack = 1e-13 * std::max({std::fabs(a.front()), std::fabs(a.back()),
                                         std::fabs(b.front()), std::fabs(b.back())});
  FUZZ_CHECK(a.front() - b.back() - slack <= shift->lower &&
             shift->upper <= a.back() - b.front() + slack);

  // One value read as infinity is one infinitely far value: every figure is
  // what a far finite value gives, or infinite where that one decides it.
  constexpr double kFar = 1e300;
  const bool inA = input.ConsumeBool();
  const bool up = input.ConsumeBool();
  auto with = [&](const std::vector<double>& x, bool here, double value) {
    std::vector<double> out = x;
    if (here) out.insert(up ? out.end() : out.begin(), up ? value : -value);
    return out;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Both with the normal interval's places, which the two share (the exact
  // ones, counted, are checked above).
  const auto infinite =
      mwu::HodgesLehmannShift(with(a, inA, inf), with(b, !inA, inf), std::nullopt, 0);
  const auto far =
      mwu::HodgesLehmannShift(with(a, inA, kFar), with(b, !inA, kFar), std::nullopt, 0);
  FUZZ_CHECK(infinite.has_value() && far.has_value());
  for (const auto& [got, expected] :
       {std::pair{infinite->shift, far->shift}, std::pair{infinite->lower, far->lower},
        std::pair{infinite->upper, far->upper}}) {
    if (std::fabs(expected) > kFar / 4) {
      FUZZ_CHECK(got == (expected > 0 ? inf : -inf));
    } else {
      FUZZ_CHECK(got == expected);
    }
  }
  return 0;
}
