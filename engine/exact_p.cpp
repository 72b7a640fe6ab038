#include "engine/exact_p.h"

#include <algorithm>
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
constexpr double kUntiedStepCost = 1.0;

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
// below 2^62 and put together by the Chinese remainder theorem: the
// generating function of U needs subtractions, which floating point cannot
// make without losing the distribution's middle, while counts modulo a prime
// lose nothing.
constexpr std::uint64_t kPrimeBase = std::uint64_t{1} << 62;
// The primes, as 2^62 less these.
constexpr std::uint64_t kPrimeBelow[] = {
    57,  87,   117,  143,  153,  167,  171,  195,  203,  273,  287,  317, 443, 483,
    495, 575,  581,  603,  633,  663,  765,  773,  777,  791,  813,  831, 923, 981,
    993, 1001, 1007, 1017, 1197, 1241, 1293, 1353, 1433, 1515, 1553, 1575};
constexpr std::size_t kPrimeCount = std::size(kPrimeBelow);

constexpr std::uint64_t Prime(std::size_t j) { return kPrimeBase - kPrimeBelow[j]; }

// a b mod p, for a and b below p < 2^62.
std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::uint64_t>(static_cast<Wide>(a) * b % p);
#else
  // The quotient from a long double (64 bits of mantissa or more) is off by
  // at most one; the remainder, taken modulo 2^64, is then put right.
  static_assert(std::numeric_limits<long double>::digits >= 64);
  const auto q = static_cast<std::uint64_t>(static_cast<long double>(a) * b / p);
  auto r = static_cast<std::int64_t>(a * b - q * p);
  while (r < 0) r += static_cast<std::int64_t>(p);
  while (r >= static_cast<std::int64_t>(p)) r -= static_cast<std::int64_t>(p);
  return static_cast<std::uint64_t>(r);
#endif
}

std::uint64_t PowMod(std::uint64_t a, std::uint64_t e, std::uint64_t p) {
  std::uint64_t result = 1;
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
  const auto count = static_cast<std::size_t>(bits / 61.9) + 2;
  return count <= kPrimeCount ? count : 0;
}

// The lower half (U = 0..mn/2) of the counts of U for samples of m <= n
// untied values, modulo the prime p. The counts for i values against n are
// built from those for i - 1: divided by (1 - q^i) (running sums i apart)
// and multiplied by (1 - q^(n + i)) (a difference n + i apart); the upper
// half mirrors the lower.
std::vector<std::uint64_t> UntiedCountsModulo(long long m, long long n, std::uint64_t p) {
  std::vector<std::uint64_t> counts{1};  // i = 0: U = 0
  std::vector<std::uint64_t> run;
  for (long long i = 1; i <= m; ++i) {
    const long long before = (i - 1) * n;  // the degree for i - 1 values
    const auto half = static_cast<std::size_t>(i * n / 2);
    const auto step = static_cast<std::size_t>(i);
    run.resize(half + 1);
    for (std::size_t s = 0; s <= half; ++s) {
      const auto at = static_cast<long long>(s);
      std::uint64_t v =
          at > before ? 0 : counts[static_cast<std::size_t>(std::min(at, before - at))];
      if (s >= step) {
        v += run[s - step];
        if (v >= p) v -= p;
      }
      run[s] = v;
    }
    counts.resize(half + 1);
    const auto back = static_cast<std::size_t>(n + i);
    for (std::size_t s = 0; s <= half; ++s) {
      const std::uint64_t drop = s >= back ? run[s - back] : 0;
      counts[s] = run[s] >= drop ? run[s] - drop : run[s] + p - drop;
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
  std::vector<std::vector<std::uint64_t>> residues;
  for (std::size_t j = 0; j < primes; ++j) residues.push_back(UntiedCountsModulo(m, n, Prime(j)));
  // inverse[k][j]: the k-th prime's inverse modulo the j-th (k < j).
  std::vector<std::vector<std::uint64_t>> inverse(primes, std::vector<std::uint64_t>(primes));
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
  std::vector<std::uint64_t> digit(primes);
  for (std::size_t s = 0; s < half; ++s) {
    for (std::size_t j = 0; j < primes; ++j) {
      const std::uint64_t p = Prime(j);
      std::uint64_t x = residues[j][s];
      for (std::size_t k = 0; k < j; ++k) {
        const std::uint64_t d = digit[k] >= p ? digit[k] - p : digit[k];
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

// The rank sums of the smaller sample over runs of ties, counted run by run.
// Ranks are taken as scores: a run's doubled rank less the first run's,
// divided by the greatest common divisor of those distances, so that the
// sums are as few as can be told apart. After each run, row k holds the
// weights of taking k of the smaller sample's values so far, for the sums
// from the least to the most that k values of those runs can make; only the
// counts that can still be completed are kept.
class TieCount {
 public:
  TieCount(const std::vector<TieRun>& runs, long long m) : runs_(runs), m_(m) {
    long long g = 0;
    for (const TieRun& run : runs) g = std::gcd(g, run.doubledRank - runs.front().doubledRank);
    unit_ = g == 0 ? 1 : g;
    for (const TieRun& run : runs)
      score_.push_back((run.doubledRank - runs.front().doubledRank) / unit_);
    for (const TieRun& run : runs) n_ += run.size;
  }

  // The work counting takes, or more than `most` where it takes more.
  [[nodiscard]] double work(double most) const {
    Rows rows = start();
    double work = 0;
    double states = 1;
    for (std::size_t r = 0; r + 1 < runs_.size(); ++r) {
      const Rows next = grow(rows, r);
      // Each new row adds every old row it can come from.
      std::vector<double> sums(1, 0.0);  // widths of old rows, added up
      for (long long k = rows.firstK; k <= rows.lastK; ++k) {
        sums.push_back(sums.back() + static_cast<double>(rows.width(k)));
      }
      states = 0;
      for (long long k = next.firstK; k <= next.lastK; ++k) {
        const long long from = std::max(rows.firstK, k - runs_[r].size);
        const long long to = std::min(rows.lastK, k);
        if (from <= to) {
          work += sums[static_cast<std::size_t>(to - rows.firstK + 1)] -
                  sums[static_cast<std::size_t>(from - rows.firstK)];
        }
        states += static_cast<double>(next.width(k));
      }
      if (work > most || states > kMostStates) return most + 1;
      rows = next;
    }
    return work + states;
  }

  // Counts, and gives the distribution of the smaller sample's doubled rank
  // sum: weights for first + unit * i.
  void count(long long& first, long long& unit, std::vector<double>& weight) const {
    Rows rows = start();
    rows.values.assign(1, 1.0);
    double bound = 1.0;  // no weight is larger than this
    for (std::size_t r = 0; r + 1 < runs_.size(); ++r) {
      Rows next = grow(rows, r);
      next.values.assign(next.offset.back(), 0.0);
      const long long t = runs_[r].size;
      const std::vector<double> w = ScaledChoices(t, std::min(t, m_));
      const long long score = score_[r];
      for (long long k = next.firstK; k <= next.lastK; ++k) {
        double* to = next.row(k);
        const long long toLo = next.lo[static_cast<std::size_t>(k - next.firstK)];
        for (long long j = std::max(0LL, k - rows.lastK); j <= std::min(t, k - rows.firstK); ++j) {
          const long long from = k - j;
          const double* source = rows.row(from);
          const std::size_t width = rows.width(from);
          double* target =
              to + (rows.lo[static_cast<std::size_t>(from - rows.firstK)] + j * score - toLo);
          const double weightJ = w[static_cast<std::size_t>(j)];
          for (std::size_t s = 0; s < width; ++s) target[s] += weightJ * source[s];
        }
      }
      bound *= static_cast<double>(std::min(t, m_) + 1);
      if (bound > kRescaleAbove) {
        for (double& v : next.values) v /= kRescaleAbove;
        bound /= kRescaleAbove;
      }
      rows = std::move(next);
    }
    // The last run takes whatever the smaller sample still lacks.
    const TieRun& last = runs_.back();
    const long long lastScore = score_.back();
    const std::vector<double> w = ScaledChoices(last.size, std::min(last.size, m_));
    long long lo = 0;
    long long hi = 0;
    bool any = false;
    for (long long k = rows.firstK; k <= rows.lastK; ++k) {
      const long long j = m_ - k;
      if (j < 0 || j > last.size) continue;
      const long long from = rows.lo[static_cast<std::size_t>(k - rows.firstK)] + j * lastScore;
      const long long to = from + static_cast<long long>(rows.width(k)) - 1;
      lo = any ? std::min(lo, from) : from;
      hi = any ? std::max(hi, to) : to;
      any = true;
    }
    weight.assign(static_cast<std::size_t>(hi - lo) + 1, 0.0);
    for (long long k = rows.firstK; k <= rows.lastK; ++k) {
      const long long j = m_ - k;
      if (j < 0 || j > last.size) continue;
      const double* source = rows.row(k);
      const std::size_t width = rows.width(k);
      double* target =
          weight.data() + (rows.lo[static_cast<std::size_t>(k - rows.firstK)] + j * lastScore - lo);
      for (std::size_t s = 0; s < width; ++s)
        target[s] += w[static_cast<std::size_t>(j)] * source[s];
    }
    first = m_ * runs_.front().doubledRank + unit_ * lo;
    unit = unit_;
  }

 private:
  // Rows firstK..lastK, each from its least sum lo to its most hi, laid end to
  // end in `values` from `offset`.
  struct Rows {
    long long firstK = 0, lastK = 0;
    long long seen = 0;  // values of the runs taken so far
    std::vector<long long> lo, hi;
    std::vector<std::size_t> offset;
    std::vector<double> values;
    [[nodiscard]] std::size_t width(long long k) const {
      const auto i = static_cast<std::size_t>(k - firstK);
      return static_cast<std::size_t>(hi[i] - lo[i] + 1);
    }
    [[nodiscard]] double* row(long long k) {
      return values.data() + offset[static_cast<std::size_t>(k - firstK)];
    }
    [[nodiscard]] const double* row(long long k) const {
      return values.data() + offset[static_cast<std::size_t>(k - firstK)];
    }
  };

  [[nodiscard]] Rows start() const {
    Rows rows;
    rows.lo = {0};
    rows.hi = {0};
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
    next.offset.push_back(0);
    for (long long k = next.firstK; k <= next.lastK; ++k) {
      const long long fromLow = std::min(k, rows.lastK);  // taken from earlier runs
      const long long lo =
          rows.lo[static_cast<std::size_t>(fromLow - rows.firstK)] + (k - fromLow) * score_[r];
      const long long here = std::min(k - rows.firstK, t);  // taken from run r
      const long long hi =
          rows.hi[static_cast<std::size_t>(k - here - rows.firstK)] + here * score_[r];
      next.lo.push_back(lo);
      next.hi.push_back(hi);
      next.offset.push_back(next.offset.back() + static_cast<std::size_t>(hi - lo + 1));
    }
    return next;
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
      if (tieCount.work(maxWork) > maxWork) return std::nullopt;
      long long first = 0;
      long long unit = 1;
      tieCount.count(first, unit, out.weight);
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

std::optional<double> ExactTwoSidedP(const std::vector<TieRun>& ties, long long n, long long countA,
                                     long long doubledRankSumA, double maxWork) {
  const auto counted = CountU(ties, n, countA, maxWork);
  if (!counted) return std::nullopt;
  return ExactPValues(*counted, doubledRankSumA - countA * (countA + 1), !ties.empty())
      .twoSided->value;
}

IntervalPlaces ExactIntervalPlaces(const UDistribution& d, double alpha) {
  const long long pairs = d.countA * d.countB;
  const long double tail = static_cast<long double>(alpha) / 2 * d.total;
  const auto size = static_cast<long long>(d.weight.size());
  // The shifts between the k-th and the (k + 1)-th difference have
  // U(A) = pairs - k. The lower end: the test is not rejected on the upper
  // side while U(A) is at most the largest value whose upper tail still
  // holds alpha / 2.
  long long lower = 1;
  long double sum = 0;
  for (long long i = size - 1; i >= 0; --i) {
    sum += d.weight[static_cast<std::size_t>(i)];
    if (sum >= tail) {
      const long long accepted = d.first + d.step * i;  // doubled
      lower = std::max(1LL, (2 * pairs - accepted + 1) / 2);
      break;
    }
  }
  // The upper end, likewise from the lower tail.
  long long upper = pairs;
  sum = 0;
  for (long long i = 0; i < size; ++i) {
    sum += d.weight[static_cast<std::size_t>(i)];
    if (sum >= tail) {
      const long long accepted = d.first + d.step * i;
      upper = std::min(pairs, (2 * pairs - accepted) / 2 + 1);
      break;
    }
  }
  return {static_cast<std::uint64_t>(lower), static_cast<std::uint64_t>(std::max(lower, upper))};
}

TestPValues PValuesOf(const TestResult& result) {
  if (result.countA == 0 || result.countB == 0) return {};
  const long long doubledUA = result.doubledRankSumA - result.countA * (result.countA + 1);
  const bool ties = !result.ties.empty();
  if (const auto counted = CountU(result.ties, result.countA + result.countB, result.countA)) {
    return ExactPValues(*counted, doubledUA, ties);
  }
  return NormalPValues(result.countA, result.countB, doubledUA, TieSum(result.ties));
}

std::optional<OneSidedP> OneSidedPValues(const TestResult& result) {
  return PValuesOf(result).oneSided;
}

std::optional<PValue> TwoSidedPValue(const TestResult& result) {
  return PValuesOf(result).twoSided;
}

}  // namespace mwu
