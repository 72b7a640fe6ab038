#include "engine/estimates.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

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

namespace {

// The differences a - b of two samples sorted ascending that are still in
// play while order statistics are selected among them. Row i holds
// a[i] - b[j] with b taken from its largest down: ascending along each row,
// and down each column as i grows; a row keeps the columns lo to hi (not
// included). Ranks are counted from 1 among the candidates in play.
class Candidates {
 public:
  Candidates(const std::vector<double>& a, const std::vector<double>& b)
      : a_(&a),
        b_(&b),
        rows_(a.size()),
        ends_(a.size()),
        total_(std::uint64_t{a.size()} * b.size()),
        few_(std::max<std::uint64_t>(4096, a.size() + b.size())) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      rows_[i] = {i, 0, b.size()};
      ends_[i] = std::uint64_t{i + 1} * b.size();
    }
  }

  // Drops candidates on either side of the `first`-th to `last`-th smallest
  // (which move down by the candidates dropped below them), while that
  // still makes the candidates many times fewer, or until every target is
  // found to be one value (which select then gives at once).
  void narrow(std::uint64_t& first, std::uint64_t& last) {
    while (total_ > std::max(few_, 8 * (last - first + 1)) && !equal_ && round(first, last)) {
    }
  }

  // The k-th smallest candidate.
  double select(std::uint64_t k) {
    if (equal_) return low_;
    std::uint64_t last = k;  // the same target, moved along with k
    while (total_ > few_) {
      if (!round(k, last)) break;
      if (equal_) return low_;
    }
    std::vector<double> rest;
    rest.reserve(static_cast<std::size_t>(total_));
    for (const Row& row : rows_) {
      for (std::size_t j = row.lo; j < row.hi; ++j) rest.push_back(d(row.i, j));
    }
    const auto at = static_cast<std::ptrdiff_t>(k - 1);
    std::nth_element(rest.begin(), rest.begin() + at, rest.end());
    return rest[static_cast<std::size_t>(at)];
  }

 private:
  struct Row {
    std::size_t i, lo, hi;
  };

  [[nodiscard]] double d(std::size_t i, std::size_t j) const {
    return (*a_)[i] - (*b_)[b_->size() - 1 - j];
  }

  // One round: two pivots from a sample of the candidates, either side of
  // where the targets should fall, so that the targets almost always lie
  // between them, and few candidates do; then one pass that counts the
  // candidates below and up to them and keeps those between. A larger sample
  // brings the pivots closer, and so fewer rounds; it costs about as much as
  // a pass. False when the round could drop nothing.
  bool round(std::uint64_t& first, std::uint64_t& last) {
    const std::size_t samples = std::clamp<std::size_t>(rows_.size() / 4, 1024, 65536);
    // Random candidates, found in one sweep over the rows in order of where
    // they stand, rather than by a search each.
    picks_.resize(samples);
    for (std::uint64_t& pick : picks_) pick = random_() % total_;
    std::sort(picks_.begin(), picks_.end());
    sample_.clear();
    std::size_t at = 0;
    for (const std::uint64_t pick : picks_) {
      while (ends_[at] <= pick) ++at;
      const std::uint64_t before = at == 0 ? 0 : ends_[at - 1];
      sample_.push_back(d(rows_[at].i, rows_[at].lo + static_cast<std::size_t>(pick - before)));
    }
    std::sort(sample_.begin(), sample_.end());
    const auto size = static_cast<double>(samples);
    const auto total = static_cast<double>(total_);
    const double spread = 3 * std::sqrt(size);
    auto quantile = [&](double at) {
      return sample_[static_cast<std::size_t>(std::clamp(at, 0.0, size - 1))];
    };
    const double from = static_cast<double>(first) / total * size;
    const double to = static_cast<double>(last) / total * size;
    if (split(quantile(from - spread), quantile(to + spread), first, last)) return true;
    // Nothing dropped (a few distinct values, say): one pivot where the
    // targets should fall drops at least the values equal to it, or finds
    // that every target is that value.
    const double pivot = quantile((from + to) / 2);
    return split(pivot, pivot, first, last);
  }

  // Counts the candidates below `low` and up to `high` in one pass and keeps
  // the part that holds the targets. Where they end only moves left from row
  // to row: each walk goes on from the last row's end. The rows between are
  // kept as the walk goes, for the likely case that the targets lie there.
  // False when nothing could be dropped.
  bool split(double low, double high, std::uint64_t& first, std::uint64_t& last) {
    std::uint64_t fewer = 0;
    std::uint64_t notMore = 0;
    std::size_t belowBound = b_->size();
    std::size_t upToBound = b_->size();
    below_.resize(rows_.size());
    upTo_.resize(rows_.size());
    between_.clear();
    betweenEnds_.clear();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const Row& row = rows_[r];
      std::size_t c = std::min(belowBound, row.hi);
      while (c > row.lo && d(row.i, c - 1) >= low) --c;
      if (c < row.hi) belowBound = c;
      std::size_t e = std::min(upToBound, row.hi);
      while (e > row.lo && d(row.i, e - 1) > high) --e;
      if (e < row.hi) upToBound = e;
      below_[r] = c;
      upTo_[r] = e;
      fewer += c - row.lo;
      notMore += e - row.lo;
      if (c < e) {
        between_.push_back({row.i, c, e});
        betweenEnds_.push_back(notMore - fewer);
      }
    }
    low_ = low;
    equal_ = false;
    const bool dropBelow = first > fewer;
    const bool dropAbove = last <= notMore;
    if (dropBelow && dropAbove) {
      if (fewer == 0 && notMore == total_ && low != high) return false;
      equal_ = low == high;  // every target is this value
      rows_.swap(between_);
      ends_.swap(betweenEnds_);
      first -= fewer;
      last -= fewer;
      total_ = notMore - fewer;
      return true;
    }
    if (last <= fewer) return keep(&below_, nullptr, 0, fewer, first, last);
    if (first > notMore) return keep(nullptr, &upTo_, notMore, total_ - notMore, first, last);
    if (dropAbove) return keep(&upTo_, nullptr, 0, notMore, first, last);
    if (dropBelow) return keep(nullptr, &below_, fewer, total_ - fewer, first, last);
    return false;
  }

  // Keeps, in each row, the candidates before `hi` or from `lo` on; `dropped`
  // candidates go from below the targets, `kept` stay.
  bool keep(const std::vector<std::size_t>* hi, const std::vector<std::size_t>* lo,
            std::uint64_t dropped, std::uint64_t kept, std::uint64_t& first, std::uint64_t& last) {
    std::size_t out = 0;
    std::uint64_t sum = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      Row row = rows_[r];
      if (hi != nullptr) row.hi = (*hi)[r];
      if (lo != nullptr) row.lo = (*lo)[r];
      if (row.lo == row.hi) continue;
      sum += row.hi - row.lo;
      ends_[out] = sum;
      rows_[out++] = row;
    }
    rows_.resize(out);
    ends_.resize(out);
    const bool progress = kept < total_;
    first -= dropped;
    last -= dropped;
    total_ = kept;
    return progress;
  }

  const std::vector<double>* a_;
  const std::vector<double>* b_;
  std::vector<Row> rows_;
  std::vector<std::uint64_t> ends_;  // candidates in the rows up to each
  std::uint64_t total_;
  std::uint64_t few_;  // at most this many are sorted out directly
  std::vector<std::uint64_t> picks_;
  std::vector<double> sample_;
  std::vector<std::size_t> below_, upTo_;
  std::vector<Row> between_;
  std::vector<std::uint64_t> betweenEnds_;
  double low_ = 0;
  bool equal_ = false;                          // every candidate left lies between equal pivots
  std::mt19937_64 random_{0x6d77752d63616c63};  // fixed: the same answer every time
};

}  // namespace

double KthDifference(const std::vector<double>& a, const std::vector<double>& b, std::uint64_t k) {
  return Candidates(a, b).select(k);
}

namespace {

// How many differences a - b (samples sorted ascending) are at most `v`, and
// the smallest one above it: one sweep, since the b that give a difference
// at most v start further right as a grows.
std::pair<std::uint64_t, double> AtMostAndNext(const std::vector<double>& a,
                                               const std::vector<double>& b, double v) {
  std::uint64_t count = 0;
  double next = INFINITY;
  std::size_t p = 0;
  for (const double x : a) {
    while (p < b.size() && x - b[p] > v) ++p;
    count += b.size() - p;
    if (p > 0) next = std::min(next, x - b[p - 1]);
  }
  return {count, next};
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
  // Samples that arrive sorted (a caller that took their medians) are not
  // sorted again.
  if (!std::is_sorted(a.begin(), a.end())) std::sort(a.begin(), a.end());
  if (!std::is_sorted(b.begin(), b.end())) std::sort(b.begin(), b.end());
  const std::uint64_t pairs = static_cast<std::uint64_t>(a.size()) * b.size();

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
  ShiftEstimate estimate{};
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

  // The interval's ends and the middle lie close together among the
  // differences: the candidates are narrowed to them once, then each is
  // selected from what is left.
  Candidates shared(a, b);
  std::uint64_t first = *q;
  std::uint64_t last = pairs + 1 - *q;
  shared.narrow(first, last);
  const std::uint64_t dropped = *q - first;  // candidates below all three
  auto kth = [&](std::uint64_t k) { return Candidates(shared).select(k - dropped); };
  estimate.lower = kth(*q);
  estimate.upper = kth(pairs + 1 - *q);
  const double middle = kth((pairs + 1) / 2);
  estimate.shift = middle;
  if (pairs % 2 == 0) {
    const auto [atMost, above] = AtMostAndNext(a, b, middle);
    const double next = atMost > pairs / 2 ? middle : above;
    estimate.shift = middle + (next - middle) / 2;
  }
  return estimate;
}

std::optional<EffectSizes> EffectSizesOf(const TestResult& result) {
  if (result.countA == 0 || result.countB == 0) return std::nullopt;
  const double pairs = static_cast<double>(result.countA) * static_cast<double>(result.countB);
  return EffectSizes{(result.uB - result.uA) / pairs, result.uB / pairs};
}

}  // namespace mwu
