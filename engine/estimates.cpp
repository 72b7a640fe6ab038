#include "engine/estimates.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/exact_p.h"
#include "engine/u_test.h"

namespace mwu {

std::optional<double> Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half),
                   values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  const double lower =
      *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
  return lower + (upper - lower) / 2;
}

double KthDifference(const std::vector<double>& a, const std::vector<double>& b, std::uint64_t k) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // Row i holds a[i] - b[j] with b taken from its largest down: ascending
  // along each row, and down each column as i grows.
  auto d = [&](std::size_t i, std::size_t j) { return a[i] - b[m - 1 - j]; };
  // The candidates left: columns lo[i] to hi[i] (not included) of each row
  // in `rows`, the rows that still have any.
  std::vector<std::size_t> rows(n);
  for (std::size_t i = 0; i < n; ++i) rows[i] = i;
  std::vector<std::size_t> lo(n, 0);
  std::vector<std::size_t> hi(n, m);
  std::vector<std::size_t> below(n);
  std::vector<std::size_t> upTo(n);
  std::uint64_t total = static_cast<std::uint64_t>(n) * m;
  std::mt19937_64 random(0x6d77752d63616c63);  // fixed: the same answer every time
  const std::uint64_t few = std::max<std::uint64_t>(1024, 4 * static_cast<std::uint64_t>(n + m));
  while (total > few) {
    std::uint64_t pick = random() % total;
    double pivot = 0;
    for (const std::size_t i : rows) {
      const std::size_t width = hi[i] - lo[i];
      if (pick < width) {
        pivot = d(i, lo[i] + static_cast<std::size_t>(pick));
        break;
      }
      pick -= width;
    }
    // In each row, the candidates below the pivot and those up to it. Where
    // they end only moves left from row to row: `lessBound` and `upToBound`
    // stay at or right of it, and each walk goes on from there.
    std::uint64_t less = 0;
    std::uint64_t notMore = 0;
    std::size_t lessBound = m;
    std::size_t upToBound = m;
    for (const std::size_t i : rows) {
      std::size_t c = std::min(lessBound, hi[i]);
      while (c > lo[i] && d(i, c - 1) >= pivot) --c;
      if (c < hi[i]) lessBound = c;
      std::size_t e = std::min(upToBound, hi[i]);
      while (e > lo[i] && d(i, e - 1) > pivot) --e;
      if (e < hi[i]) upToBound = e;
      below[i] = c;
      upTo[i] = e;
      less += c - lo[i];
      notMore += e - lo[i];
    }
    if (k <= less) {
      for (const std::size_t i : rows) hi[i] = below[i];
      total = less;
    } else if (k <= notMore) {
      return pivot;
    } else {
      for (const std::size_t i : rows) lo[i] = upTo[i];
      k -= notMore;
      total -= notMore;
    }
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&](std::size_t i) { return lo[i] == hi[i]; }),
        rows.end());
  }
  std::vector<double> rest;
  rest.reserve(static_cast<std::size_t>(total));
  for (const std::size_t i : rows) {
    for (std::size_t j = lo[i]; j < hi[i]; ++j) rest.push_back(d(i, j));
  }
  const auto at = static_cast<std::ptrdiff_t>(k - 1);
  std::nth_element(rest.begin(), rest.begin() + at, rest.end());
  return rest[static_cast<std::size_t>(at)];
}

namespace {

// The smallest difference a - b above `v`, of samples sorted ascending.
double NextDifferenceAbove(const std::vector<double>& a, const std::vector<double>& b, double v) {
  double next = INFINITY;
  for (const double x : a) {
    // The largest b with x - b > v: the last b below x - v.
    const auto it = std::lower_bound(b.begin(), b.end(), x - v);
    for (auto j = it; j != b.begin();) {
      --j;
      if (x - *j > v) {
        next = std::min(next, x - *j);
        break;
      }
    }
  }
  return next;
}

// How many differences a - b are at most `v`.
std::uint64_t CountAtMost(const std::vector<double>& a, const std::vector<double>& b, double v) {
  std::uint64_t count = 0;
  for (const double x : a) {
    // x - b <= v exactly when b >= x - v, up to rounding: count directly
    // around the boundary.
    auto j = std::lower_bound(b.begin(), b.end(), x - v);
    while (j != b.begin() && x - *(j - 1) <= v) --j;
    while (j != b.end() && x - *j > v) ++j;
    count += static_cast<std::uint64_t>(b.end() - j);
  }
  return count;
}

// The smallest q with P(W <= q) >= 0.025, W the Mann-Whitney statistic of
// samples of nA and nB values without ties, or nothing where the
// distribution is too large to count.
std::optional<std::uint64_t> ExactQ(long long nA, long long nB) {
  // Counting takes at least m^2 steps for a smaller sample of m.
  const auto m = static_cast<double>(std::min(nA, nB));
  if (m * m > kExactWork) return std::nullopt;
  std::vector<TieRun> runs;
  for (long long r = 1; r <= nA + nB; ++r) runs.push_back({1, 2 * r});
  const auto counted = CountRankSums(runs, nA);
  if (!counted) return std::nullopt;
  // W of the smaller sample has the same distribution as A's.
  const long long least = counted->m * (counted->m + 1);  // doubled
  long double below = 0;
  for (std::size_t s = 0; s < counted->weights.size(); ++s) {
    below += counted->weights[s];
    if (below / counted->total >= 0.025L) {
      return static_cast<std::uint64_t>((static_cast<long long>(s) - least) / 2);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShiftEstimate> HodgesLehmannShift(std::vector<double> a, std::vector<double> b) {
  if (a.empty() || b.empty()) return std::nullopt;
  auto finite = [](double x) { return std::isfinite(x); };
  if (!std::all_of(a.begin(), a.end(), finite) || !std::all_of(b.begin(), b.end(), finite)) {
    return std::nullopt;
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  const std::uint64_t pairs = static_cast<std::uint64_t>(a.size()) * b.size();

  ShiftEstimate estimate{};
  const double middle = KthDifference(a, b, (pairs + 1) / 2);
  estimate.shift = middle;
  if (pairs % 2 == 0) {
    const double next =
        CountAtMost(a, b, middle) > pairs / 2 ? middle : NextDifferenceAbove(a, b, middle);
    estimate.shift = middle + (next - middle) / 2;
  }

  // Tied values, across both samples, for the variance's correction.
  std::vector<double> all;
  all.reserve(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(all));
  double ties = 0;  // sum of t^3 - t over runs of t equal values
  for (std::size_t i = 0; i < all.size();) {
    std::size_t j = i + 1;
    while (j < all.size() && all[j] == all[i]) ++j;
    const auto t = static_cast<double>(j - i);
    ties += t * t * t - t;
    i = j;
  }
  const auto nA = static_cast<long long>(a.size());
  const auto nB = static_cast<long long>(b.size());
  std::optional<std::uint64_t> q;
  if (ties == 0) q = ExactQ(nA, nB);
  estimate.exact = q.has_value();
  if (!q) {
    const auto n = static_cast<double>(nA + nB);
    const double product = static_cast<double>(pairs);
    const double sigma = std::sqrt(product / 12 * ((n + 1) - (n > 1 ? ties / (n * (n - 1)) : 0)));
    const double raw = std::ceil(product / 2 - 0.5 - 1.959964 * sigma);
    q = raw < 1 ? 1 : static_cast<std::uint64_t>(raw);
  }
  q = std::clamp<std::uint64_t>(*q, 1, (pairs + 1) / 2);
  estimate.lower = KthDifference(a, b, *q);
  estimate.upper = KthDifference(a, b, pairs + 1 - *q);
  return estimate;
}

std::optional<EffectSizes> EffectSizesOf(const TestResult& result) {
  if (result.countA == 0 || result.countB == 0) return std::nullopt;
  const double pairs = static_cast<double>(result.countA) * static_cast<double>(result.countB);
  return EffectSizes{(result.uB - result.uA) / pairs, result.uB / pairs};
}

}  // namespace mwu
