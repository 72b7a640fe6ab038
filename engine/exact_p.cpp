#include "engine/exact_p.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <new>
#include <numeric>

#include "engine/u_test.h"

namespace mwu {
namespace {

// Tie-run weights are scaled down by this whenever one could grow past it.
constexpr double kRescaleAbove = 1e200;
// Rank sums the tie-run count may hold at once: two rows of this many
// doubles stay well inside a 32-bit program's memory.
constexpr double kMostStates = 1.6e7;
// A step of the untied count modulo a prime, against one of the tie-run
// count (a multiply and an add on doubles).
constexpr double kUntiedStepCost = 0.5;
// A weight of the tail count's last loop (four look-ups), against the same.
constexpr double kTailStepCost = 8.0;
// Weights of the tie-run counts below this share of the largest are left
// out.
constexpr double kNegligible = 1e-30;
// Counting with ties goes ahead when its work, were no weight left out, is
// within this many times the limit; it stops when the work done reaches the
// limit.
constexpr double kTrimmedShare = 10.0;
// The tails alone are counted for at most this many distinct values: with
// more, their rows cost about what the whole count did.
constexpr long long kMostTailRuns = 12;

// C(t, j) / C(t, j0) for j = 0..limit, j0 = min(t / 2, limit): the ways to
// take j of a run of t tied values, all divided by the same number so that
// none overflows and the largest is 1. Every arrangement picks once from
// every run, so the common divisor cancels. Each is the next one's multiple
// by a ratio of whole numbers, so a weight k places from j0 is within 2k
// roundings of the truth.
std::vector<double> ScaledChoices(long long t, long long limit) {
  std::vector<double> w(static_cast<std::size_t>(limit) + 1, 0.0);
  const long long most = std::min(t / 2, limit);
  w[static_cast<std::size_t>(most)] = 1.0;
  for (long long j = most; j > 0 && w[static_cast<std::size_t>(j)] > 1e-300; --j) {
    w[static_cast<std::size_t>(j - 1)] =
        w[static_cast<std::size_t>(j)] * static_cast<double>(j) / static_cast<double>(t - j + 1);
  }
  for (long long j = most; j < limit && w[static_cast<std::size_t>(j)] > 1e-300; ++j) {
    w[static_cast<std::size_t>(j + 1)] =
        w[static_cast<std::size_t>(j)] * static_cast<double>(t - j) / static_cast<double>(j + 1);
  }
  return w;
}

// Exact counts of U for untied samples are found modulo a few primes just
// below 2^31 and put together by the Chinese remainder theorem: the
// generating function of U needs subtractions, which floating point cannot
// make without losing the distribution's middle, while counts modulo a prime
// lose nothing. Below 2^31, a sum of two fits 32 bits and a product 64, on
// every processor.
constexpr std::uint32_t kPrimeBase = std::uint32_t{1} << 31;
// The primes, as 2^31 less these.
constexpr std::uint32_t kPrimeBelow[] = {
    1,    19,   61,   69,   85,   99,   105,  151,  159,  171,  225,  249,  295,  325,  379,  399,
    411,  469,  477,  511,  525,  571,  579,  589,  595,  615,  619,  697,  699,  705,  711,  727,
    771,  775,  781,  789,  829,  831,  837,  847,  885,  909,  951,  955,  967,  985,  987,  1027,
    1057, 1065, 1071, 1141, 1147, 1167, 1231, 1239, 1281, 1287, 1299, 1305, 1321, 1357, 1375, 1411,
    1417, 1425, 1527, 1555, 1557, 1567, 1585, 1627, 1651, 1681, 1699, 1711, 1741, 1747, 1749, 1755,
    1765, 1785, 1821, 1837, 1851, 1855, 1975, 2019, 2077, 2085, 2119, 2139, 2149, 2157, 2161, 2275};
constexpr std::size_t kPrimeCount = std::size(kPrimeBelow);

constexpr std::uint32_t Prime(std::size_t j) { return kPrimeBase - kPrimeBelow[j]; }

// a b mod p, for a and b below p.
std::uint32_t MulMod(std::uint32_t a, std::uint32_t b, std::uint32_t p) {
  return static_cast<std::uint32_t>(std::uint64_t{a} * b % p);
}

std::uint32_t PowMod(std::uint32_t a, std::uint32_t e, std::uint32_t p) {
  std::uint32_t result = 1;
  for (; e != 0; e >>= 1, a = MulMod(a, a, p)) {
    if ((e & 1) != 0) result = MulMod(result, a, p);
  }
  return result;
}

// How many of the primes hold C(m + n, m), the number of all arrangements,
// with room to spare; 0 when they cannot.
std::size_t PrimesFor(long long m, long long n) {
  const double bits =
      (std::lgamma(static_cast<double>(m + n) + 1) - std::lgamma(static_cast<double>(m) + 1) -
       std::lgamma(static_cast<double>(n) + 1)) /
      std::log(2.0);
  const auto count = static_cast<std::size_t>(bits / 30.9) + 2;
  return count <= kPrimeCount ? count : 0;
}

// The lower half (U = 0..mn/2) of the counts of U for samples of m <= n
// untied values, modulo the prime p. The counts for i values against n are
// built from those for i - 1: divided by (1 - q^i) (running sums i apart)
// and multiplied by (1 - q^(n + i)) (a difference n + i apart); the upper
// half mirrors the lower.
std::vector<std::uint32_t> UntiedCountsModulo(long long m, long long n, std::uint32_t p) {
  std::vector<std::uint32_t> counts{1};  // i = 0: U = 0
  std::vector<std::uint32_t> run;
  for (long long i = 1; i <= m; ++i) {
    const long long before = (i - 1) * n;  // the degree for i - 1 values
    const auto half = static_cast<std::size_t>(i * n / 2);
    run.resize(half + 1);
    // The counts for i - 1 values: those kept, then their mirror image, then
    // none beyond the degree. Each loop is kept plain, so that compilers
    // neither branch nor vectorize with wide compares inside it.
    const auto kept = std::min(half, static_cast<std::size_t>(before / 2));
    std::copy(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(kept) + 1, run.begin());
    for (std::size_t s = kept + 1; s <= half; ++s) {
      const auto at = static_cast<long long>(s);
      run[s] = at > before ? 0 : counts[static_cast<std::size_t>(before - at)];
    }
    const auto step = static_cast<std::size_t>(i);
    for (std::size_t s = step; s <= half; ++s) {
      std::uint32_t v = run[s] + run[s - step];
      v -= v >= p ? p : 0;
      run[s] = v;
    }
    counts.resize(half + 1);
    const auto back = std::min(static_cast<std::size_t>(n + i), half + 1);
    std::copy(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(back), counts.begin());
    for (std::size_t s = back; s <= half; ++s) {
      const std::uint32_t x = run[s];
      const std::uint32_t y = run[s - back];
      counts[s] = x - y + (x < y ? p : 0);
    }
  }
  return counts;
}

// The distribution of U for samples of m <= n untied values: the count of
// each U = 0..mn as a double, all scaled by one power of two; empty where
// the primes cannot hold the counts.
std::vector<double> UntiedU(long long m, long long n) {
  const std::size_t primes = PrimesFor(m, n);
  if (primes == 0) return {};
  std::vector<std::vector<std::uint32_t>> residues;
  for (std::size_t j = 0; j < primes; ++j) residues.push_back(UntiedCountsModulo(m, n, Prime(j)));
  // inverse[k][j]: the k-th prime's inverse modulo the j-th (k < j).
  std::vector<std::vector<std::uint32_t>> inverse(primes, std::vector<std::uint32_t>(primes));
  for (std::size_t k = 0; k < primes; ++k) {
    for (std::size_t j = k + 1; j < primes; ++j) {
      inverse[k][j] = PowMod(Prime(k) % Prime(j), Prime(j) - 2, Prime(j));
    }
  }
  // Every count from its residues: Garner's mixed-radix digits, then the
  // value from the top digit down, scaled by 2^-600 whenever it grows past
  // 2^600 (the digits are never negative, so nothing cancels).
  const std::size_t half = residues[0].size();
  std::vector<double> value(half);
  std::vector<int> exponent(half);
  std::vector<std::uint32_t> digit(primes);
  for (std::size_t s = 0; s < half; ++s) {
    for (std::size_t j = 0; j < primes; ++j) {
      const std::uint32_t p = Prime(j);
      std::uint32_t x = residues[j][s];
      for (std::size_t k = 0; k < j; ++k) {
        const std::uint32_t d = digit[k] >= p ? digit[k] - p : digit[k];
        x = MulMod(x >= d ? x - d : x + p - d, inverse[k][j], p);
      }
      digit[j] = x;
    }
    double v = 0;
    int e = 0;
    for (std::size_t j = primes; j-- > 0;) {
      v = v * static_cast<double>(Prime(j)) + std::ldexp(static_cast<double>(digit[j]), -e);
      if (v > 0x1p600) {
        v = std::ldexp(v, -600);
        e += 600;
      }
    }
    value[s] = v;
    exponent[s] = e;
  }
  // One scale for all: the largest count is about 2^top.
  int top = 0;
  for (std::size_t s = 0; s < half; ++s) {
    if (value[s] > 0) top = std::max(top, std::ilogb(value[s]) + exponent[s]);
  }
  const long long last = m * n;
  std::vector<double> all(static_cast<std::size_t>(last) + 1);
  for (long long s = 0; s <= last; ++s) {
    const auto h = static_cast<std::size_t>(std::min(s, last - s));
    all[static_cast<std::size_t>(s)] = std::ldexp(value[h], exponent[h] - top);
  }
  return all;
}

// floor(a / b) for b > 0.
long long FloorDiv(long long a, long long b) { return a / b - (a % b < 0 ? 1 : 0); }

// Index i of a row in steps of `from` is index i * Ratio(from, to) in steps
// of `to`, a divisor of `from` (or 0 where every sum so far is 0).
long long Ratio(long long from, long long to) { return to == 0 ? 0 : from / to; }

// The rank sums of the smaller sample over runs of ties, counted run by run.
// Ranks are taken as scores: a run's doubled rank less the first run's,
// divided by the greatest common divisor of those distances, so that the
// sums are as few as can be told apart. After each run, row k holds the
// weights of taking k of the smaller sample's values so far, for the sums
// from the least to the most that k values of those runs can make, in steps
// of the greatest common divisor of those runs' scores (a few runs of many
// values make few sums); only the counts that can still be completed are
// kept.
class TieCount {
 public:
  TieCount(const std::vector<TieRun>& runs, long long m) : runs_(runs), m_(m) {
    long long g = 0;
    for (const TieRun& run : runs) g = std::gcd(g, run.doubledRank - runs.front().doubledRank);
    unit_ = g == 0 ? 1 : g;
    for (const TieRun& run : runs) {
      score_.push_back((run.doubledRank - runs.front().doubledRank) / unit_);
    }
    for (const TieRun& run : runs) n_ += run.size;
  }

  // The work of counting the whole distribution (every run but the last by
  // rows, the last taken whole), or more than `most`.
  [[nodiscard]] double countWork(double most) const {
    return rowWork(runs_.size() - 1, most, [](const Rows& rows) { return rows.states(); });
  }

  // The work of counting only the tails (every run but the last three by
  // rows; then each way to take from the third last, with the last two found
  // in a table), or more than `most`.
  [[nodiscard]] double tailWork(double most) const {
    if (runs_.size() < 3) return most + 1;
    const auto third = static_cast<double>(runs_[runs_.size() - 3].size + 1);
    return rowWork(runs_.size() - 3, most, [&](const Rows& rows) {
      return 4 * rows.states() * third + static_cast<double>(m_ + 1) * third;
    });
  }

  // Counts, and gives the distribution of the smaller sample's doubled rank
  // sum: weights for first + unit * i; false when that takes more than
  // `budget` steps.
  [[nodiscard]] bool count(double budget, long long& first, long long& unit,
                           std::vector<double>& weight) const {
    const auto advanced = advance(runs_.size() - 1, budget);
    if (!advanced) return false;
    const Rows& rows = *advanced;
    // The last run takes whatever the smaller sample still lacks.
    const std::size_t last = runs_.size() - 1;
    const std::vector<double> w = ScaledChoices(runs_[last].size, std::min(runs_[last].size, m_));
    std::vector<std::pair<long long, long long>> places;  // (k, least index)
    long long lo = 0;
    long long hi = 0;
    for (long long k = rows.firstK; k <= rows.lastK; ++k) {
      const long long j = m_ - k;
      if (j < 0 || j > runs_[last].size) continue;
      // The last run's steps are 1.
      const long long from = rows.lo(k) * rows.unit + j * score_[last];
      const long long to = rows.hi(k) * rows.unit + j * score_[last];
      lo = places.empty() ? from : std::min(lo, from);
      hi = places.empty() ? to : std::max(hi, to);
      places.emplace_back(k, from);
    }
    weight.assign(static_cast<std::size_t>(hi - lo) + 1, 0.0);
    const long long ratio = rows.unit;  // to steps of 1
    for (const auto& [k, from] : places) {
      const double* source = rows.row(k);
      const double wj = w[static_cast<std::size_t>(m_ - k)];
      double* target = weight.data() + (from - lo);
      const std::size_t width = rows.width(k);
      for (std::size_t s = 0; s < width; ++s)
        target[s * static_cast<std::size_t>(ratio)] += wj * source[s];
    }
    first = m_ * runs_.front().doubledRank + unit_ * lo;
    unit = unit_;
    return true;
  }

  // The weights of the smaller sample's doubled rank sum at most each of
  // `low`, at least each of `high`, and in all.
  struct Tails {
    std::array<long double, 2> atMost{}, atLeast{};
    long double total = 0;
  };
  [[nodiscard]] std::optional<Tails> tails(std::array<long long, 2> low,
                                           std::array<long long, 2> high, double budget) const {
    const std::size_t third = runs_.size() - 3;
    const auto advanced = advance(third, budget);
    if (!advanced) return std::nullopt;
    const Rows& rows = *advanced;
    const TieRun& second = runs_[third + 1];
    const TieRun& last = runs_[third + 2];
    // Doubled rank sums in score steps from the least, m times the first
    // run's rank.
    auto steps = [&](long long doubled, bool up) {
      const long long from = doubled - m_ * runs_.front().doubledRank;
      return from >= 0 ? from / unit_ + (up && from % unit_ != 0 ? 1 : 0)
                       : -((-from) / unit_) - (!up && (-from) % unit_ != 0 ? 1 : 0);
    };
    const std::array<long long, 2> atMostSteps{steps(low[0], false), steps(low[1], false)};
    const std::array<long long, 2> atLeastSteps{steps(high[0], true), steps(high[1], true)};
    // table[kk][jj]: added up over jj' <= jj, the weight of taking jj' of
    // the second last run and kk - jj' of the last.
    const long long restMost = std::min(m_, second.size + last.size);
    const std::vector<double> wSecond = ScaledChoices(second.size, std::min(second.size, m_));
    const std::vector<double> wLast = ScaledChoices(last.size, std::min(last.size, m_));
    // Entry 0 of each row is 0, entry jj + 1 the weights of jj' <= jj.
    const long long lastJ = std::min(second.size, m_);
    const auto width = static_cast<std::size_t>(lastJ) + 2;
    std::vector<double> table((static_cast<std::size_t>(restMost) + 1) * width, 0.0);
    for (long long kk = 0; kk <= restMost; ++kk) {
      double sum = 0;
      for (long long jj = 0; jj <= lastJ; ++jj) {
        if (jj <= kk && kk - jj <= std::min(last.size, m_)) {
          sum += wSecond[static_cast<std::size_t>(jj)] * wLast[static_cast<std::size_t>(kk - jj)];
        }
        table[static_cast<std::size_t>(kk) * width + static_cast<std::size_t>(jj) + 1] = sum;
      }
    }
    const TieRun& third3 = runs_[third];
    const std::vector<double> wThird = ScaledChoices(third3.size, std::min(third3.size, m_));
    const long long scoreThird = score_[third];
    const long long scoreSecond = score_[third + 1];
    const long long scoreLast = score_[third + 2];
    const long long drop = scoreLast - scoreSecond;  // each value of the second last instead
    // Weights below 1e-30 of the largest are left out: what they could add
    // up to, next to the total, lies far below any digit a P value shows.
    const double negligible = rows.negligible();
    Tails out;
    for (long long k = rows.firstK; k <= rows.lastK; ++k) {
      const double* row = rows.row(k);
      // The row's span of weights that count, and their sum.
      const auto [from, to] = rows.span(k, negligible);
      if (from == to) continue;
      double rowMost = 0;
      long double rowSum = 0;
      for (std::size_t i = from; i < to; ++i) {
        rowMost = std::max(rowMost, row[i]);
        rowSum += row[i];
      }
      for (long long j = 0; j <= std::min(third3.size, m_ - k); ++j) {
        const long long kk = m_ - k - j;
        if (kk > restMost) continue;
        const double wj = wThird[static_cast<std::size_t>(j)];
        if (wj * rowMost < negligible) continue;
        // Every way to take kk from the last two runs.
        const double whole = table[static_cast<std::size_t>(kk) * width +
                                   static_cast<std::size_t>(std::min(kk, lastJ)) + 1];
        if (whole == 0) continue;
        const long long shift = j * scoreThird + kk * scoreLast;
        budget -= static_cast<double>(to - from) * kTailStepCost;
        if (budget < 0) return std::nullopt;
        std::array<long double, 2> atMost{}, atLeast{};
        // The sum with jj of the second last is base - jj * drop. At most
        // T: jj >= ceil((base - T) / drop), that is jj > floor((base - T -
        // 1) / drop); at least T: jj <= floor((base - T) / drop). The
        // quotients move by whole steps along a row: no division inside.
        const long long base0 = (rows.lo(k) + static_cast<long long>(from)) * rows.unit + shift;
        std::array<Quotient, 4> bound{
            Quotient(base0 - atMostSteps[0] - 1, drop), Quotient(base0 - atMostSteps[1] - 1, drop),
            Quotient(base0 - atLeastSteps[0], drop), Quotient(base0 - atLeastSteps[1], drop)};
        const long long stepQ = rows.unit / drop;
        const long long stepR = rows.unit % drop;
        const double* tableRow = table.data() + static_cast<std::size_t>(kk) * width;
        auto upToHere = [&](long long jj) {  // the weights of jj' <= jj
          return tableRow[static_cast<std::size_t>(std::clamp(jj + 1, 0LL, lastJ + 1))];
        };
        const long double total = rowSum * whole;
        for (std::size_t i = from; i < to; ++i) {
          const double v = row[i];
          atMost[0] += v * (whole - upToHere(bound[0].q));
          atMost[1] += v * (whole - upToHere(bound[1].q));
          atLeast[0] += v * upToHere(bound[2].q);
          atLeast[1] += v * upToHere(bound[3].q);
          for (Quotient& b : bound) b.add(stepQ, stepR, drop);
        }
        for (std::size_t q = 0; q < 2; ++q) {
          out.atMost[q] += wj * atMost[q];
          out.atLeast[q] += wj * atLeast[q];
        }
        out.total += wj * total;
      }
    }
    return out;
  }

 private:
  // floor(x / d) for d > 0, kept as x grows.
  struct Quotient {
    long long q, r;  // x = q d + r, 0 <= r < d
    Quotient(long long x, long long d) : q(FloorDiv(x, d)), r(x - FloorDiv(x, d) * d) {}
    void add(long long stepQ, long long stepR, long long d) {
      q += stepQ;
      r += stepR;
      if (r >= d) {
        r -= d;
        ++q;
      }
    }
  };

  // Rows k = firstK..lastK, row k holding the sums unit * lo(k) to
  // unit * hi(k) in steps of unit, laid end to end in `values`.
  struct Rows {
    long long firstK = 0, lastK = 0;
    long long seen = 0;  // values of the runs taken so far
    long long unit = 0;  // the greatest common divisor of their scores
    std::vector<long long> low, high;
    std::vector<std::size_t> offset;
    std::vector<double> values;
    [[nodiscard]] long long lo(long long k) const {
      return low[static_cast<std::size_t>(k - firstK)];
    }
    [[nodiscard]] long long hi(long long k) const {
      return high[static_cast<std::size_t>(k - firstK)];
    }
    [[nodiscard]] std::size_t width(long long k) const {
      return static_cast<std::size_t>(hi(k) - lo(k) + 1);
    }
    [[nodiscard]] double states() const { return static_cast<double>(offset.back()); }
    // Weights below this are left out: kNegligible of the largest.
    [[nodiscard]] double negligible() const {
      double largest = 0;
      for (const double v : values) largest = std::max(largest, v);
      return largest * kNegligible;
    }
    // Where row k's weights of `least` or more begin and end.
    [[nodiscard]] std::pair<std::size_t, std::size_t> span(long long k, double least) const {
      const double* at = row(k);
      std::size_t from = 0;
      std::size_t to = width(k);
      while (from < to && at[from] < least) ++from;
      while (to > from && at[to - 1] < least) --to;
      return {from, to};
    }
    [[nodiscard]] double* row(long long k) {
      return values.data() + offset[static_cast<std::size_t>(k - firstK)];
    }
    [[nodiscard]] const double* row(long long k) const {
      return values.data() + offset[static_cast<std::size_t>(k - firstK)];
    }
  };

  [[nodiscard]] static Rows start() {
    Rows rows;
    rows.low = {0};
    rows.high = {0};
    rows.offset = {0, 1};
    return rows;
  }

  // The rows after run r: which counts can still be completed, and the
  // least and most sum of each. The least takes the earliest runs' values
  // first; the most takes as many as it can of run r, the highest so far.
  [[nodiscard]] Rows grow(const Rows& rows, std::size_t r) const {
    Rows next;
    const long long t = runs_[r].size;
    next.seen = rows.seen + t;
    next.firstK = std::max(0LL, m_ - (n_ - next.seen));
    next.lastK = std::min(m_, next.seen);
    next.unit = std::gcd(rows.unit, score_[r]);
    const long long ratio = Ratio(rows.unit, next.unit);
    const long long step = next.unit == 0 ? 0 : score_[r] / next.unit;
    next.offset.push_back(0);
    for (long long k = next.firstK; k <= next.lastK; ++k) {
      const long long fromLow = std::min(k, rows.lastK);  // taken from earlier runs
      const long long lo = rows.lo(fromLow) * ratio + (k - fromLow) * step;
      const long long here = std::min(k - rows.firstK, t);  // taken from run r
      const long long hi = rows.hi(k - here) * ratio + here * step;
      next.low.push_back(lo);
      next.high.push_back(hi);
      next.offset.push_back(next.offset.back() + static_cast<std::size_t>(hi - lo + 1));
    }
    return next;
  }

  // The work of the rows for runs 0..upTo - 1 and of what then follows
  // (`after` of the last rows), or more than `most`.
  template <typename After>
  [[nodiscard]] double rowWork(std::size_t upTo, double most, After after) const {
    Rows rows = start();
    double work = 0;
    for (std::size_t r = 0; r < upTo; ++r) {
      const Rows next = grow(rows, r);
      // Each new row adds every old row it can come from.
      std::vector<double> sums(1, 0.0);  // widths of old rows, added up
      for (long long k = rows.firstK; k <= rows.lastK; ++k) {
        sums.push_back(sums.back() + static_cast<double>(rows.width(k)));
      }
      for (long long k = next.firstK; k <= next.lastK; ++k) {
        const long long from = std::max(rows.firstK, k - runs_[r].size);
        const long long to = std::min(rows.lastK, k);
        if (from <= to) {
          work += sums[static_cast<std::size_t>(to - rows.firstK + 1)] -
                  sums[static_cast<std::size_t>(from - rows.firstK)];
        }
      }
      if (work > most || next.states() > kMostStates) return most + 1;
      rows = next;
    }
    return work + after(rows);
  }

  // The rows after runs 0..upTo - 1.
  // The rows after runs 0..upTo - 1, or nothing when that takes more than
  // `budget` steps (taken off it as they are made). Weights below 1e-30 of
  // the largest are not carried on: what they could add up to lies far
  // below any digit a P value or an interval shows, and leaving them out
  // spares the far tails of every row.
  [[nodiscard]] std::optional<Rows> advance(std::size_t upTo, double& budget) const {
    Rows rows = start();
    rows.values.assign(1, 1.0);
    double bound = 1.0;  // no weight is larger than this
    for (std::size_t r = 0; r < upTo; ++r) {
      // Where each old row's weights that count begin and end.
      const double negligible = rows.negligible();
      std::vector<std::pair<std::size_t, std::size_t>> span;
      for (long long k = rows.firstK; k <= rows.lastK; ++k)
        span.push_back(rows.span(k, negligible));
      Rows next = grow(rows, r);
      // Looking over the old rows and clearing the new ones count too.
      budget -= rows.states() + next.states();
      if (budget < 0) return std::nullopt;
      next.values.assign(next.offset.back(), 0.0);
      const long long t = runs_[r].size;
      const std::vector<double> w = ScaledChoices(t, std::min(t, m_));
      const long long ratio = Ratio(rows.unit, next.unit);
      const long long step = next.unit == 0 ? 0 : score_[r] / next.unit;
      const auto stride = static_cast<std::size_t>(ratio);
      for (long long k = next.firstK; k <= next.lastK; ++k) {
        double* to = next.row(k);
        const long long toLo = next.lo(k);
        for (long long j = std::max(0LL, k - rows.lastK); j <= std::min(t, k - rows.firstK); ++j) {
          const long long from = k - j;
          const auto [first, last] = span[static_cast<std::size_t>(from - rows.firstK)];
          const double weight = w[static_cast<std::size_t>(j)];
          if (first == last || weight == 0) continue;
          const double* source = rows.row(from) + first;
          const std::size_t width = last - first;
          budget -= static_cast<double>(width);
          double* target = to + (rows.lo(from) * ratio + j * step - toLo) +
                           static_cast<std::ptrdiff_t>(first * stride);
          if (stride == 1) {
            for (std::size_t s = 0; s < width; ++s) target[s] += weight * source[s];
          } else {
            for (std::size_t s = 0; s < width; ++s) target[s * stride] += weight * source[s];
          }
        }
        if (budget < 0) return std::nullopt;
      }
      bound *= static_cast<double>(std::min(t, m_) + 1);
      if (bound > kRescaleAbove) {
        for (double& v : next.values) v /= kRescaleAbove;
        bound /= kRescaleAbove;
      }
      rows = std::move(next);
    }
    return rows;
  }

  const std::vector<TieRun>& runs_;
  long long m_;
  long long n_ = 0;
  long long unit_ = 1;
  std::vector<long long> score_;
};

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

double TieSum(const std::vector<TieRun>& ties) {
  double sum = 0;
  for (const TieRun& run : ties) {
    const auto t = static_cast<double>(run.size);
    sum += t * t * t - t;
  }
  return sum;
}

std::optional<UDistribution> CountU(const std::vector<TieRun>& ties, long long n, long long countA,
                                    double maxWork) {
  const long long countB = n - countA;
  if (countA <= 0 || countB <= 0) return std::nullopt;
  const long long m = std::min(countA, countB);
  const long long other = std::max(countA, countB);
  UDistribution out;
  out.countA = countA;
  out.countB = countB;
  try {
    if (ties.empty()) {
      // Two passes over half of mn sums, m times, for every prime.
      const auto small = static_cast<double>(m);
      const auto primes = static_cast<double>(PrimesFor(m, other));
      if (primes == 0 ||
          small * small * static_cast<double>(other) * primes * kUntiedStepCost > maxWork) {
        return std::nullopt;
      }
      // U of either sample has this distribution; 2 U(A) = 2u.
      out.weight = UntiedU(m, other);
      out.first = 0;
      out.step = 2;
    } else {
      // Every run but the last adds at least one step per count it keeps:
      // too many runs are too much work before they are laid out.
      long long tied = 0;
      for (const TieRun& run : ties) tied += run.size;
      const auto runCount = static_cast<double>(n - tied + static_cast<long long>(ties.size()));
      if (runCount > maxWork ||
          (runCount - 1) * static_cast<double>(std::min(m, n - m)) / 4 > maxWork) {
        return std::nullopt;
      }
      const std::vector<TieRun> runs = AllRuns(ties, n);
      const TieCount tieCount(runs, m);
      if (tieCount.countWork(maxWork * kTrimmedShare) > maxWork * kTrimmedShare)
        return std::nullopt;
      long long first = 0;
      long long unit = 1;
      if (!tieCount.count(maxWork, first, unit, out.weight)) return std::nullopt;
      // The smaller sample's doubled rank sum W2 = first + unit * i; its
      // doubled U is W2 - m (m + 1), and A's is the other sample's
      // complement 2 nA nB - that when A is the larger.
      const long long least = m * (m + 1);
      if (countA <= countB) {
        out.first = first - least;
      } else {
        std::reverse(out.weight.begin(), out.weight.end());
        const auto lastIndex = static_cast<long long>(out.weight.size()) - 1;
        out.first = 2 * countA * countB - (first - least + unit * lastIndex);
      }
      out.step = unit;
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (const double v : out.weight) out.total += v;
  return out;
}

std::optional<TestPValues> ExactTailPValues(const std::vector<TieRun>& ties, long long n,
                                            long long countA, long long doubledUA, double maxWork) {
  const long long countB = n - countA;
  if (countA <= 0 || countB <= 0 || ties.empty()) return std::nullopt;
  const long long m = std::min(countA, countB);
  try {
    long long tied = 0;
    for (const TieRun& run : ties) tied += run.size;
    if (n - tied + static_cast<long long>(ties.size()) > kMostTailRuns) return std::nullopt;
    const std::vector<TieRun> runs = AllRuns(ties, n);
    const TieCount tieCount(runs, m);
    if (tieCount.tailWork(maxWork * kTrimmedShare) > maxWork * kTrimmedShare) return std::nullopt;
    // The counted (smaller) sample's doubled rank sum, and how far it is
    // from its mean m (N + 1).
    const long long least = m * (m + 1);
    const long long observed =
        countA <= countB ? doubledUA + least : 2 * countA * countB - doubledUA + least;
    const long long mean = m * (n + 1);
    const long long distance = std::llabs(observed - mean);
    const auto tails =
        tieCount.tails({observed, mean - distance}, {observed, mean + distance}, maxWork);
    if (!tails) return std::nullopt;
    const TieCount::Tails& t = *tails;
    auto share = [&](long double part) {
      return std::min(1.0, static_cast<double>(part / t.total));
    };
    const double atMost = share(t.atMost[0]);
    const double atLeast = share(t.atLeast[0]);
    const double twoSided = distance == 0 ? 1.0 : share(t.atMost[1] + t.atLeast[1]);
    // A's U is at most the observed one when the counted sample's rank sum
    // is at most its own, if that sample is A, or at least, if it is B.
    return TestPValues{
        PValue{twoSided, true},
        countA <= countB ? OneSidedP{atMost, atLeast, true} : OneSidedP{atLeast, atMost, true},
        true};
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

TestPValues ExactPValues(const UDistribution& d, long long doubledUA, bool ties) {
  const long long mean = d.countA * d.countB;  // doubled nA nB / 2
  const long long distance = std::llabs(doubledUA - mean);
  long double far = 0;
  long double atMost = 0;
  long double atLeast = 0;
  for (std::size_t i = 0; i < d.weight.size(); ++i) {
    const long long u = d.first + d.step * static_cast<long long>(i);
    if (std::llabs(u - mean) >= distance) far += d.weight[i];
    if (u <= doubledUA) atMost += d.weight[i];
    if (u >= doubledUA) atLeast += d.weight[i];
  }
  auto share = [&](long double part) { return std::min(1.0, static_cast<double>(part / d.total)); };
  return {PValue{share(far), true}, OneSidedP{share(atMost), share(atLeast), true}, ties};
}

TestPValues NormalPValues(long long countA, long long countB, long long doubledUA, double tieSum) {
  if (countA <= 0 || countB <= 0) return {};
  const auto a = static_cast<double>(countA);
  const auto b = static_cast<double>(countB);
  const double n = a + b;
  const bool ties = tieSum > 0;
  const double variance = a * b / 12 * ((n + 1) - (n > 1 ? tieSum / (n * (n - 1)) : 0));
  if (!(variance > 0)) return {PValue{1.0, false}, OneSidedP{1.0, 1.0, false}, ties};
  const double sd = std::sqrt(variance);
  const double distance = (static_cast<double>(doubledUA) - a * b) / 2;  // U(A) - mean
  // Phi(x) = erfc(-x / sqrt 2) / 2, which keeps its digits far in the tails.
  const double smaller = std::min(1.0, std::erfc(-(distance + 0.5) / sd / std::sqrt(2.0)) / 2);
  const double larger = std::min(1.0, std::erfc((distance - 0.5) / sd / std::sqrt(2.0)) / 2);
  return {PValue{std::min(1.0, 2 * std::min(smaller, larger)), false},
          OneSidedP{smaller, larger, false}, ties};
}

IntervalPlaces ExactIntervalPlaces(const UDistribution& d, double alpha) {
  const long long pairs = d.countA * d.countB;
  const long double tail = static_cast<long double>(alpha) / 2 * d.total;
  const auto size = static_cast<long long>(d.weight.size());
  // The shifts between the k-th and the (k + 1)-th difference have
  // U(A) = pairs - k. The lower end: the test is not rejected on the upper
  // side while U(A) is at most the largest value whose upper tail still
  // holds alpha / 2 (doubled, `most`).
  long long most = 2 * pairs;
  long double sum = 0;
  for (long long i = size - 1; i >= 0; --i) {
    sum += d.weight[static_cast<std::size_t>(i)];
    if (sum >= tail) {
      most = d.first + d.step * i;
      break;
    }
  }
  // The upper end, likewise from the lower tail (`least`).
  long long least = 0;
  sum = 0;
  for (long long i = 0; i < size; ++i) {
    sum += d.weight[static_cast<std::size_t>(i)];
    if (sum >= tail) {
      least = d.first + d.step * i;
      break;
    }
  }
  const long long lower = std::max(1LL, (2 * pairs - most + 1) / 2);
  const long long upper = std::max(lower, std::min(pairs, (2 * pairs - least) / 2 + 1));
  // The confidence reached: the test's acceptance, U(A) from `least` to
  // `most`, less the one value an end that no shift reaches cannot hold:
  // every difference above the true shift (U(A) = pairs) when the interval
  // starts at the first difference, every one below it (U(A) = 0) when it
  // ends at the last.
  const long long from = std::max(least, 1LL);
  const long long to = std::min(most, 2 * pairs - 1);
  long double inside = 0;
  for (long long i = 0; i < size; ++i) {
    const long long u = d.first + d.step * i;
    if (u >= from && u <= to) inside += d.weight[static_cast<std::size_t>(i)];
  }
  return {static_cast<std::uint64_t>(lower), static_cast<std::uint64_t>(upper),
          std::min(1.0, static_cast<double>(inside / d.total))};
}

TestPValues PValuesFrom(const std::optional<UDistribution>& counted,
                        const std::vector<TieRun>& ties, long long n, long long countA,
                        long long doubledUA) {
  if (countA <= 0 || countA >= n) return {};
  if (counted) return ExactPValues(*counted, doubledUA, !ties.empty());
  if (auto tails = ExactTailPValues(ties, n, countA, doubledUA)) return *tails;
  return NormalPValues(countA, n - countA, doubledUA, TieSum(ties));
}

TestPValues PValuesOf(const TestResult& result) {
  const long long n = result.countA + result.countB;
  return PValuesFrom(CountU(result.ties, n, result.countA), result.ties, n, result.countA,
                     result.doubledRankSumA - result.countA * (result.countA + 1));
}

std::optional<OneSidedP> OneSidedPValues(const TestResult& result) {
  return PValuesOf(result).oneSided;
}

std::optional<PValue> TwoSidedPValue(const TestResult& result) {
  return PValuesOf(result).twoSided;
}

}  // namespace mwu
