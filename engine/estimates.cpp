#include "engine/estimates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <utility>

#include "engine/exact_p.h"
#include "engine/u_test.h"

namespace mwu {

void SortAscending(std::vector<double>& values) {
  constexpr std::size_t kCompared = 1 << 14;  // below this, comparing is as fast
  if (values.size() < kCompared) {
    std::sort(values.begin(), values.end());
    return;
  }
  // Each number's bits as a key that sorts as the number does: negative
  // numbers have every bit turned over, others only the sign bit.
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  std::vector<std::uint64_t> keys(values.size());
  std::vector<std::uint64_t> spare(values.size());
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto bits = std::bit_cast<std::uint64_t>(values[i]);
    const std::uint64_t key = (bits & kSign) != 0 ? ~bits : bits | kSign;
    keys[i] = key;
    for (std::size_t digit = 0; digit < 8; ++digit) ++counts[digit][(key >> (8 * digit)) & 0xFF];
  }
  // One stable pass per byte, from the lowest; a byte every key shares is
  // skipped.
  for (std::size_t digit = 0; digit < 8; ++digit) {
    auto& count = counts[digit];
    if (count[(keys[0] >> (8 * digit)) & 0xFF] == keys.size()) continue;
    std::size_t sum = 0;
    for (std::size_t& c : count) sum += std::exchange(c, sum);
    for (const std::uint64_t key : keys) spare[count[(key >> (8 * digit)) & 0xFF]++] = key;
    keys.swap(spare);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint64_t key = keys[i];
    values[i] = std::bit_cast<double>((key & kSign) != 0 ? key & ~kSign : ~key);
  }
}

namespace {

// The mean of two values, without overflow: infinite where one is, and
// undefined (NaN) for minus and plus infinity.
double Midpoint(double x, double y) {
  if (x == y) return x;
  if (std::isinf(x) && std::isinf(y)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(x)) return x;
  if (std::isinf(y)) return y;
  return x + (y - x) / 2;
}

// The power of ten of the first significant digit of `x` (finite, not 0),
// as its shortest decimal has it: exact, where a logarithm can be a hair off
// at a power of ten.
int DecimalExponent(double x) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), x, std::chars_format::scientific);
  const char* e = std::find(text, end.ptr, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end.ptr, exponent);
  return exponent;
}

// The mean of two values at their precision.
double MeanFigure(double x, double y) {
  return AtPrecisionOf(Midpoint(x, y), std::max(std::fabs(x), std::fabs(y)));
}

}  // namespace

double AtPrecisionOf(double value, double scale) {
  scale = std::fabs(scale);
  if (!std::isfinite(value) || value == 0 || !std::isfinite(scale) || scale == 0) return value;
  // The significant digits of `value` down to the place of scale's 15th.
  const int digits = DecimalExponent(value) - DecimalExponent(scale) + kFigureDigits;
  if (digits <= 0) return 0;
  if (digits > std::numeric_limits<double>::max_digits10) return value;
  char text[40];
  const auto end =
      std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, digits - 1);
  double rounded = value;
  std::from_chars(text, end.ptr, rounded);
  return rounded;
}

std::optional<double> Median(std::span<const double> sorted) {
  if (sorted.empty()) return std::nullopt;
  const std::size_t half = sorted.size() / 2;
  const double upper = sorted[half];
  if (sorted.size() % 2 == 1) return upper;
  return MeanFigure(sorted[half - 1], upper);
}

namespace {

// The differences a - b of two samples sorted ascending that are still in
// play while order statistics are selected among them. Row i holds
// a[i] - b[j] with b taken from its largest down: ascending along each row,
// and down each column as i grows; a row keeps the columns lo to hi (not
// included). Ranks are counted from 1 among the candidates in play.
class Candidates {
 public:
  Candidates(std::span<const double> a, std::span<const double> b)
      : a_(a),
        b_(b),
        rows_(a.size()),
        ends_(a.size()),
        total_(std::uint64_t{a.size()} * b.size()),
        few_(std::max<std::uint64_t>(4096, a.size() + b.size())) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      rows_[i] = {static_cast<Index>(i), 0, static_cast<Index>(b.size())};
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

  // A copy of the candidates in play, without the work space of a round.
  [[nodiscard]] Candidates fork() const {
    Candidates copy(a_, b_, rows_, ends_, total_, few_);
    copy.low_ = low_;
    copy.equal_ = equal_;
    copy.random_ = random_;
    return copy;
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
  // Places in the samples: 32 bits halve what each pass reads and writes.
  using Index = std::uint32_t;
  struct Row {
    Index i, lo, hi;
  };

  Candidates(std::span<const double> a, std::span<const double> b, std::vector<Row> rows,
             std::vector<std::uint64_t> ends, std::uint64_t total, std::uint64_t few)
      : a_(a), b_(b), rows_(std::move(rows)), ends_(std::move(ends)), total_(total), few_(few) {}

  [[nodiscard]] double d(std::size_t i, std::size_t j) const {
    return a_[i] - b_[b_.size() - 1 - j];
  }

  // One round: two pivots from a sample of the candidates, either side of
  // where the targets should fall, so that the targets mostly lie between
  // them, and few candidates do; then one pass that counts the candidates
  // below and up to them and keeps those between (or, when a target lies
  // outside, at least drops the far side). A larger sample brings the
  // pivots closer, and so fewer rounds; it costs about as much as a pass.
  // False when the round could drop nothing.
  bool round(std::uint64_t& first, std::uint64_t& last) {
    const std::size_t samples = std::clamp<std::size_t>(rows_.size() / 4, 1024, 65536);
    // Random candidates, one from each of `samples` equal stretches of the
    // candidates in their row order: drawn in order of where they stand, so
    // that one sweep over the rows finds them all without sorting the draws,
    // and spread more evenly than independent draws (whose spread the
    // pivots allow for).
    picks_.resize(samples);
    const double stretch = static_cast<double>(total_) / static_cast<double>(samples);
    constexpr double kUnit = 0x1p-53;  // 53 random bits as a fraction
    for (std::size_t s = 0; s < samples; ++s) {
      picks_[s] = (static_cast<double>(s) + static_cast<double>(random_() >> 11) * kUnit) * stretch;
    }
    sample_.clear();
    std::size_t at = 0;
    for (const double draw : picks_) {
      const auto pick = std::min(total_ - 1, static_cast<std::uint64_t>(draw));
      while (ends_[at] <= pick) ++at;
      const std::uint64_t before = at == 0 ? 0 : ends_[at - 1];
      sample_.push_back(d(rows_[at].i, rows_[at].lo + static_cast<std::size_t>(pick - before)));
    }
    const auto size = static_cast<double>(samples);
    const auto total = static_cast<double>(total_);
    // About two standard deviations of a sample order statistic's place: a
    // wider margin costs more rounds than the misses it saves.
    const double spread = std::sqrt(size);
    auto index = [&](double at) {
      return static_cast<std::ptrdiff_t>(std::clamp(at, 0.0, size - 1));
    };
    // Only three order statistics of the sample are needed: each is put in
    // its place among the others, without sorting them.
    const double from = static_cast<double>(first) / total * size;
    const double to = static_cast<double>(last) / total * size;
    const std::ptrdiff_t low = index(from - spread);
    const std::ptrdiff_t high = std::max(low, index(to + spread));
    const auto begin = sample_.begin();
    std::nth_element(begin, begin + low, sample_.end());
    if (high > low) std::nth_element(begin + low + 1, begin + high, sample_.end());
    if (split(sample_[static_cast<std::size_t>(low)], sample_[static_cast<std::size_t>(high)],
              first, last)) {
      return true;
    }
    // Nothing dropped (a few distinct values, say): one pivot where the
    // targets should fall drops at least the values equal to it, or finds
    // that every target is that value.
    const std::ptrdiff_t middle = std::clamp(index((from + to) / 2), low, high);
    if (low < middle && middle < high)
      std::nth_element(begin + low + 1, begin + middle, begin + high);
    const double pivot = sample_[static_cast<std::size_t>(middle)];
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
    auto belowBound = static_cast<Index>(b_.size());
    auto upToBound = static_cast<Index>(b_.size());
    const std::size_t rows = rows_.size();
    below_.resize(rows);
    upTo_.resize(rows);
    between_.resize(rows);
    betweenEnds_.resize(rows);
    // The pass reads the samples through plain pointers: d(i, j) is
    // a[i] - bLast[-j], the same subtraction.
    const double* a = a_.data();
    const double* bLast = b_.data() + (b_.size() - 1);
    const Row* in = rows_.data();
    Index* below = below_.data();
    Index* upTo = upTo_.data();
    Row* between = between_.data();
    std::uint64_t* betweenEnds = betweenEnds_.data();
    std::size_t kept = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      const Row row = in[r];
      const double x = a[row.i];
      auto at = [&](Index j) { return x - bLast[-static_cast<std::ptrdiff_t>(j)]; };
      Index c = std::min(belowBound, row.hi);
      while (c > row.lo && at(c - 1) >= low) --c;
      if (c < row.hi) belowBound = c;
      Index e = std::min(upToBound, row.hi);
      while (e > row.lo && at(e - 1) > high) --e;
      if (e < row.hi) upToBound = e;
      below[r] = c;
      upTo[r] = e;
      fewer += c - row.lo;
      notMore += e - row.lo;
      if (c < e) {
        between[kept] = {row.i, c, e};
        betweenEnds[kept++] = notMore - fewer;
      }
    }
    between_.resize(kept);
    betweenEnds_.resize(kept);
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
  bool keep(const std::vector<Index>* hi, const std::vector<Index>* lo, std::uint64_t dropped,
            std::uint64_t kept, std::uint64_t& first, std::uint64_t& last) {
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

  std::span<const double> a_;
  std::span<const double> b_;
  std::vector<Row> rows_;
  std::vector<std::uint64_t> ends_;  // candidates in the rows up to each
  std::uint64_t total_;
  std::uint64_t few_;  // at most this many are sorted out directly
  std::vector<double> picks_;
  std::vector<double> sample_;
  std::vector<Index> below_, upTo_;
  std::vector<Row> between_;
  std::vector<std::uint64_t> betweenEnds_;
  double low_ = 0;
  bool equal_ = false;                          // every candidate left lies between equal pivots
  std::mt19937_64 random_{0x6d77752d63616c63};  // fixed: the same answer every time
};

}  // namespace

double KthDifference(std::span<const double> a, std::span<const double> b, std::uint64_t k) {
  return Candidates(a, b).select(k);
}

namespace {

// How many differences a - b (samples sorted ascending) are at most `v`, and
// the smallest one above it: one sweep, since the b that give a difference
// at most v start further right as a grows.
std::pair<std::uint64_t, double> AtMostAndNext(std::span<const double> a, std::span<const double> b,
                                               double v) {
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

}  // namespace

namespace {

// The differences a - b of two samples sorted ascending, infinities
// included. An infinity is infinitely large: beyond it, any finite value; a
// difference with one is infinite, but infinite minus infinite of the same
// sign is undefined: anywhere among the finite differences. A difference
// whose place depends on where those stand is undefined (NaN).
class Differences {
 public:
  Differences(std::span<const double> a, std::span<const double> b) {
    auto split = [](std::span<const double> x, std::uint64_t& below,
                    std::span<const double>& finite, std::uint64_t& above) {
      constexpr double kInfinity = std::numeric_limits<double>::infinity();
      const auto first = std::find_if(x.begin(), x.end(), [](double v) { return v != -kInfinity; });
      const auto last = std::find(first, x.end(), kInfinity);
      below = static_cast<std::uint64_t>(first - x.begin());
      above = static_cast<std::uint64_t>(x.end() - last);
      finite = std::span<const double>(first, last);
    };
    std::uint64_t aBelow = 0, aAbove = 0, bBelow = 0, bAbove = 0;
    split(a, aBelow, a_, aAbove);
    split(b, bBelow, b_, bAbove);
    const std::uint64_t aFinite = a_.size();
    const std::uint64_t bFinite = b_.size();
    // -inf - (finite or +inf), finite - +inf; the mirror for +inf.
    negative_ = aBelow * (bFinite + bAbove) + aFinite * bAbove;
    finite_ = aFinite * bFinite;
    undefined_ = aBelow * bBelow + aAbove * bAbove;
  }

  // The k-th smallest of the differences (from 1), for each k of `ranks`
  // (ascending), found together: the finite ones they need are narrowed to
  // once, then each is selected from what is left.
  std::vector<double> select(const std::vector<std::uint64_t>& ranks) const {
    std::vector<std::uint64_t> needed;  // ranks among the finite differences
    for (const std::uint64_t k : ranks) {
      if (const auto [low, high] = band(k); low != 0) {
        needed.push_back(low);
        needed.push_back(high);
      }
    }
    std::vector<std::pair<std::uint64_t, double>> found;
    if (!needed.empty()) {
      std::sort(needed.begin(), needed.end());
      needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
      Candidates shared(a_, b_);
      std::uint64_t first = needed.front();
      std::uint64_t last = needed.back();
      shared.narrow(first, last);
      const std::uint64_t dropped = needed.front() - first;  // below every target
      for (std::size_t i = 0; i < needed.size(); ++i) {
        const std::uint64_t at = needed[i] - dropped;
        found.emplace_back(needed[i],
                           i + 1 < needed.size() ? shared.fork().select(at) : shared.select(at));
      }
    }
    auto finite = [&](std::uint64_t j) {
      return std::partition_point(found.begin(), found.end(),
                                  [j](const auto& f) { return f.first < j; })
          ->second;
    };
    std::vector<double> values;
    for (const std::uint64_t k : ranks) {
      if (k <= negative_) {
        values.push_back(-std::numeric_limits<double>::infinity());
      } else if (k > negative_ + finite_ + undefined_) {
        values.push_back(std::numeric_limits<double>::infinity());
      } else if (const auto [low, high] = band(k); low == 0) {
        values.push_back(std::numeric_limits<double>::quiet_NaN());
      } else {
        const double value = finite(high);
        values.push_back(finite(low) == value ? value : std::numeric_limits<double>::quiet_NaN());
      }
    }
    return values;
  }

  [[nodiscard]] bool plain() const { return undefined_ == 0; }
  [[nodiscard]] std::uint64_t negative() const { return negative_; }
  [[nodiscard]] std::uint64_t finite() const { return finite_; }
  [[nodiscard]] std::span<const double> finiteA() const { return a_; }
  [[nodiscard]] std::span<const double> finiteB() const { return b_; }

 private:
  // The finite differences whose ranks bound the k-th overall, when it lies
  // among them: the j-th overall of the middle band, with u undefined ones,
  // lies between the (j - u)-th and the j-th finite one. {0, 0} when it lies
  // among them but one bound falls outside (so the undefined ones decide);
  // also {0, 0} outside the band.
  [[nodiscard]] std::pair<std::uint64_t, std::uint64_t> band(std::uint64_t k) const {
    if (k <= negative_ || k > negative_ + finite_ + undefined_) return {0, 0};
    const std::uint64_t j = k - negative_;
    if (j <= undefined_ || j > finite_) return {0, 0};
    return {j - undefined_, j};
  }

  std::span<const double> a_, b_;  // the finite values
  std::uint64_t negative_ = 0;     // differences of minus infinity
  std::uint64_t finite_ = 0;
  std::uint64_t undefined_ = 0;
};

}  // namespace

namespace {

// The difference `d`, one of the differences x - y of x in `a` and y in `b`
// (both ascending), at the precision of the two values it is the difference
// of: one sweep finds them, as the y that give x - y above d only grow
// with x.
double DifferenceFigure(std::span<const double> a, std::span<const double> b, double d) {
  if (!std::isfinite(d)) return d;
  std::size_t p = 0;
  for (const double x : a) {
    while (p < b.size() && x - b[p] > d) ++p;
    if (p == b.size()) break;
    if (x - b[p] == d) return AtPrecisionOf(d, std::max(std::fabs(x), std::fabs(b[p])));
  }
  return d;
}

}  // namespace

std::optional<ShiftEstimate> HodgesLehmannShift(std::span<const double> a,
                                                std::span<const double> b, double maxWork) {
  // The runs of equal values across both samples, as a ranking has them.
  std::vector<TieRun> ties;
  long long place = 0;
  for (std::size_t i = 0, j = 0; i < a.size() || j < b.size();) {
    const double value = j == b.size() || (i < a.size() && a[i] < b[j]) ? a[i] : b[j];
    long long run = 0;
    for (; i < a.size() && a[i] == value; ++i) ++run;
    for (; j < b.size() && b[j] == value; ++j) ++run;
    if (run > 1) ties.push_back({run, 2 * place + run + 1});
    place += run;
  }
  std::optional<IntervalPlaces> places;
  if (const auto counted = CountU(ties, place, static_cast<long long>(a.size()), maxWork)) {
    places = ExactIntervalPlaces(*counted);
  }
  return HodgesLehmannShift(a, b, places, TieSum(ties));
}

std::optional<ShiftEstimate> HodgesLehmannShift(std::span<const double> a,
                                                std::span<const double> b,
                                                std::optional<IntervalPlaces> exact,
                                                double tieSum) {
  constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max();
  if (a.empty() || b.empty() || a.size() > kMost || b.size() > kMost) return std::nullopt;
  const std::uint64_t pairs = static_cast<std::uint64_t>(a.size()) * b.size();

  ShiftEstimate estimate{};
  estimate.exact = exact.has_value();
  estimate.level = exact ? exact->level : 0.95;
  std::uint64_t lowerPlace = 0;
  std::uint64_t upperPlace = 0;
  if (exact) {
    lowerPlace = std::clamp<std::uint64_t>(exact->lower, 1, pairs);
    upperPlace = std::clamp<std::uint64_t>(exact->upper, lowerPlace, pairs);
  } else {
    const auto n = static_cast<double>(a.size() + b.size());
    const auto product = static_cast<double>(pairs);
    const double sigma = std::sqrt(product / 12 * ((n + 1) - (n > 1 ? tieSum / (n * (n - 1)) : 0)));
    const double raw = std::ceil(product / 2 - 0.5 - 1.959964 * sigma);
    const std::uint64_t q = std::clamp<std::uint64_t>(raw < 1 ? 1 : static_cast<std::uint64_t>(raw),
                                                      1, (pairs + 1) / 2);
    lowerPlace = q;
    upperPlace = pairs + 1 - q;
  }

  // The interval's ends and the middle lie close together among the
  // differences: found together.
  const Differences differences(a, b);
  const std::uint64_t middle = (pairs + 1) / 2;
  // Found in ascending order of place; with ties the interval need not
  // hold the middle difference.
  std::vector<std::uint64_t> wanted{lowerPlace, middle, upperPlace};
  std::sort(wanted.begin(), wanted.end());
  const std::vector<double> found = differences.select(wanted);
  auto at = [&](std::uint64_t place) {
    return found[static_cast<std::size_t>(std::find(wanted.begin(), wanted.end(), place) -
                                          wanted.begin())];
  };
  estimate.lower = at(lowerPlace);
  estimate.upper = at(upperPlace);
  estimate.shift = at(middle);
  double next = estimate.shift;
  if (pairs % 2 == 0) {
    // The mean of the two middle differences. The second, where both are
    // finite, is the first again or the next above it: one sweep.
    const std::uint64_t j = middle - differences.negative();
    if (differences.plain() && middle > differences.negative() && j < differences.finite()) {
      const auto [atMost, above] =
          AtMostAndNext(differences.finiteA(), differences.finiteB(), estimate.shift);
      next = atMost > j ? estimate.shift : above;
    } else {
      next = differences.select({middle + 1})[0];
    }
  }
  // Values so tied that the exact distribution jumps past the estimate can
  // leave it outside the exact interval (a lone difference, the estimate
  // half-way to the next): the normal approximation's interval, which
  // always holds it, is given instead.
  if (exact && (Midpoint(estimate.shift, next) < estimate.lower ||
                Midpoint(estimate.shift, next) > estimate.upper)) {
    return HodgesLehmannShift(a, b, std::nullopt, tieSum);
  }
  // Each figure at the precision of the values it comes from; the
  // estimate's rounding may not take it out of its interval.
  const double centre = DifferenceFigure(a, b, estimate.shift);
  estimate.shift = pairs % 2 == 0 ? MeanFigure(centre, DifferenceFigure(a, b, next)) : centre;
  estimate.lower = std::min(DifferenceFigure(a, b, estimate.lower), estimate.shift);
  estimate.upper = std::max(DifferenceFigure(a, b, estimate.upper), estimate.shift);
  return estimate;
}

std::optional<EffectSizes> EffectSizesOf(const TestResult& result) {
  if (result.countA == 0 || result.countB == 0) return std::nullopt;
  const double pairs = static_cast<double>(result.countA) * static_cast<double>(result.countB);
  return EffectSizes{(result.uB - result.uA) / pairs, result.uB / pairs};
}

}  // namespace mwu
