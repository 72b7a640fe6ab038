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
  const std::size_t m = b.size();
  // Row i holds a[i] - b[j] with b taken from its largest down: ascending
  // along each row, and down each column as i grows.
  auto d = [&](std::size_t i, std::size_t j) { return a[i] - b[m - 1 - j]; };
  // The rows that still hold candidates, in order, with the candidates'
  // columns lo to hi (not included), and how many candidates the rows up to
  // each hold.
  struct Row {
    std::size_t i, lo, hi;
  };
  std::vector<Row> rows(a.size());
  std::vector<std::uint64_t> ends(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    rows[i] = {i, 0, m};
    ends[i] = static_cast<std::uint64_t>(i + 1) * m;
  }
  std::vector<std::size_t> below(a.size());  // per row: where candidates below `low` end
  std::vector<std::size_t> upTo(a.size());   // and those up to `high`
  std::uint64_t total = static_cast<std::uint64_t>(a.size()) * m;
  std::mt19937_64 random(0x6d77752d63616c63);  // fixed: the same answer every time
  const std::uint64_t few = std::max<std::uint64_t>(4096, a.size() + m);
  std::vector<double> sample;
  while (total > few) {
    // Two pivots from a sample of the candidates, either side of where the
    // k-th should fall: the k-th almost always lies between them, and
    // between them lie few candidates. A larger sample brings them closer,
    // and so fewer passes over the rows; it costs as much as one pass.
    const std::size_t samples = std::clamp<std::size_t>(rows.size() / 4, 1024, 65536);
    sample.clear();
    for (std::size_t s = 0; s < samples; ++s) {
      const std::uint64_t pick = random() % total;
      const auto at =
          static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), pick) - ends.begin());
      const std::uint64_t before = at == 0 ? 0 : ends[at - 1];
      sample.push_back(d(rows[at].i, rows[at].lo + static_cast<std::size_t>(pick - before)));
    }
    std::sort(sample.begin(), sample.end());
    const auto size = static_cast<double>(samples);
    const double expected = static_cast<double>(k) / static_cast<double>(total) * size;
    const double spread = 3 * std::sqrt(size);
    const double low =
        sample[static_cast<std::size_t>(std::clamp(expected - spread, 0.0, size - 1))];
    const double high =
        sample[static_cast<std::size_t>(std::clamp(expected + spread, 0.0, size - 1))];

    // In each row, the candidates below `low` and those up to `high`. Where
    // they end only moves left from row to row: each walk goes on from the
    // last row's end.
    std::uint64_t fewer = 0;
    std::uint64_t notMore = 0;
    std::size_t belowBound = m;
    std::size_t upToBound = m;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Row& row = rows[r];
      std::size_t c = std::min(belowBound, row.hi);
      while (c > row.lo && d(row.i, c - 1) >= low) --c;
      if (c < row.hi) belowBound = c;
      std::size_t e = std::min(upToBound, row.hi);
      while (e > row.lo && d(row.i, e - 1) > high) --e;
      if (e < row.hi) upToBound = e;
      below[r] = c;
      upTo[r] = e;
      fewer += c - row.lo;
      notMore += e - row.lo;
    }
    // Keep the side that holds the k-th, and the rows that hold any of it.
    enum { kBelow, kBetween, kAbove } keep = kBetween;
    if (k <= fewer) {
      keep = kBelow;
      total = fewer;
    } else if (k > notMore) {
      keep = kAbove;
      k -= notMore;
      total -= notMore;
    } else {
      if (low == high) return low;  // every candidate between is this value
      k -= fewer;
      total = notMore - fewer;
    }
    std::size_t kept = 0;
    std::uint64_t sum = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      Row row = rows[r];
      if (keep != kAbove) row.hi = keep == kBelow ? below[r] : upTo[r];
      if (keep != kBelow) row.lo = keep == kAbove ? upTo[r] : below[r];
      if (row.lo == row.hi) continue;
      sum += row.hi - row.lo;
      ends[kept] = sum;
      rows[kept++] = row;
    }
    rows.resize(kept);
    ends.resize(kept);
  }
  std::vector<double> rest;
  rest.reserve(static_cast<std::size_t>(total));
  for (const Row& row : rows) {
    for (std::size_t j = row.lo; j < row.hi; ++j) rest.push_back(d(row.i, j));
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
    const auto product = static_cast<double>(pairs);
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
