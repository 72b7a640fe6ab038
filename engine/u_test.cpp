#include "engine/u_test.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>

namespace mwu {
namespace {

// Asks for the memory at `p` ahead of its use. WebAssembly has no prefetch
// (the builtin compiles to nothing there): a load whose value nothing waits
// for does the same, as the processor goes on past it.
inline void Prefetch(const void* p) {
#if defined(__wasm__)
  (void)*static_cast<const volatile char*>(p);
#else
  __builtin_prefetch(p);
#endif
}

constexpr long long kNormalMinimum = 20;  // smallest sample for the normal approximation

// n x (n + 1) / 2 + nA x nB, exactly, for U of a sample of n values.
double UStatistic(long long n, long long other, double rankSum) {
  // n x (n + 1) is even, so the integer division is exact.
  // NOLINTNEXTLINE(bugprone-integer-division)
  return static_cast<double>(n * other + n * (n + 1) / 2) - rankSum;
}

// nA x nB x (nA + nB + 1) / 12, with the product formed exactly where it fits
// 64 bits.
double Variance(long long countA, long long countB) {
  long long product = 0;
  if (!__builtin_mul_overflow(countA, countB, &product) &&
      !__builtin_mul_overflow(product, countA + countB + 1, &product)) {
    return static_cast<double>(product) / 12.0;
  }
  return static_cast<double>(static_cast<long double>(countA) * countB * (countA + countB + 1) /
                             12.0L);
}

}  // namespace

double SumSampleRanks(const EntryList& combined, char tag, EntryList& ranks) {
  // "<value> : <tag> : <rank>": the rank holds no colon, so the last colon
  // is the separator's. Returns where the rank starts, 0 for another sample.
  auto rankAt = [tag](std::string_view entry) -> std::size_t {
    const std::size_t colon = entry.rfind(':');
    if (colon == std::string_view::npos || colon < 2 || colon + 1 >= entry.size() ||
        entry[colon - 1] != ' ' || entry[colon + 1] != ' ' || entry[colon - 2] != tag) {
      return 0;
    }
    return colon + 2;
  };
  // Room for exactly the sample's entries, so the list is never copied to
  // grow.
  std::size_t count = 0;
  std::size_t bytes = 0;
  for (const std::string_view entry : combined) {
    if (rankAt(entry) != 0) {
      ++count;
      bytes += entry.size();
    }
  }
  ranks.reserve(count, bytes);
  double sum = 0;
  for (const std::string_view entry : combined) {
    if (const std::size_t rank = rankAt(entry); rank != 0) {
      sum += ReadNumber(entry.substr(rank));
      ranks.push_back(entry);
    }
  }
  return sum;
}

double RoundDeviate(double z) { return std::floor(z * 100.0 + 0.5) / 100.0; }

std::optional<double> ShownDeviate(long long countA, long long countB, std::string_view uText) {
  if (countA < kNormalMinimum || countB < kNormalMinimum) return std::nullopt;
  const double mean = static_cast<double>(countA) * static_cast<double>(countB) / 2.0;
  const double sd = std::sqrt(Variance(countA, countB));
  return RoundDeviate((ReadNumber(uText) - mean) / sd);
}

namespace {

std::string VerdictOf(std::optional<double> z) {
  if (!z) return "Consult a Statistical Table";
  std::string verdict = "Standard Normal Deviate = " + FormatNumber(*z) + "\r\n";
  if (IsSignificant(*z)) verdict += " This is significant at the P<=0.05";
  return verdict;
}

// Where each line of the two samples starts in its sample's text, A's lines
// first, and the number each reads as: the one reading of the texts.
struct Lines {
  std::vector<std::size_t> starts;
  std::vector<double> numbers;
  // How each line not read as typed was read (its place in the result's
  // readings), kNone for the others; empty while every line was read as
  // typed.
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> readingOf;
  std::unordered_map<std::string, std::uint32_t> readings;  // by their key
  std::size_t count = 0;                                    // of both samples' lines
};

// Where a line not read as typed keeps how it was read: each different
// reading once (a million "NA" lines share one).
void KeepReading(const Reading& reading, std::string_view text, Lines& lines, TestResult& result) {
  LineReading kept{reading.kind,
                   reading.value,
                   reading.blanksInside,
                   reading.tabsInside,
                   std::string(text.substr(0, kUnreadTextKept)),
                   std::string(reading.unread.substr(0, kUnreadTextKept))};
  std::string key(reinterpret_cast<const char*>(&kept.value), sizeof(kept.value));
  key.append(1, static_cast<char>(kept.kind))
      .append(std::to_string(kept.blanksInside))
      .append(",")
      .append(std::to_string(kept.tabsInside))
      .append(",")
      .append(kept.text)
      .append(1, '\0')
      .append(kept.unread);
  const auto [at, added] = lines.readings.try_emplace(
      std::move(key), static_cast<std::uint32_t>(result.readings.size()));
  if (added) result.readings.push_back(std::move(kept));
  if (lines.readingOf.empty()) lines.readingOf.assign(lines.count, Lines::kNone);
  lines.readingOf[lines.numbers.size() - 1] = at->second;
}

void ReadLines(std::string_view sample, char tag, Lines& lines, TestResult& result) {
  long long& unread = tag == 'A' ? result.unreadA : result.unreadB;
  bool& blank = tag == 'A' ? result.blankA : result.blankB;
  long long line = 0;
  ForEachSampleLine(sample, [&](std::string_view text) {
    ++line;
    lines.starts.push_back(static_cast<std::size_t>(text.data() - sample.data()));
    const Reading reading = CheckReading(text);
    lines.numbers.push_back(reading.value);
    if (reading.kind == Reading::Kind::AsTyped) {
      blank = false;
      return;
    }
    if (reading.kind != Reading::Kind::Empty) blank = false;
    ++unread;
    KeepReading(reading, text, lines, result);
    if (reading.kind == Reading::Kind::Empty || reading.kind == Reading::Kind::NoNumber) {
      ++result.noNumberLines;
      std::string_view trimmed = text;
      while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) {
        trimmed.remove_prefix(1);
      }
      while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) {
        trimmed.remove_suffix(1);
      }
      trimmed = trimmed.substr(0, kUnreadTextKept);
      auto& kept = result.noNumberTexts;
      if (kept.size() < kNoNumberTextsKept &&
          std::find(kept.begin(), kept.end(), trimmed) == kept.end()) {
        kept.emplace_back(trimmed);
      }
    }
    if (result.firstUnread.size() < kUnreadLinesKept) {
      result.firstUnread.push_back(
          {tag, line, std::string(text.substr(0, kUnreadTextKept)), reading.value, reading.kind});
    }
  });
}

// The line that starts at `start` in `sample`.
std::string_view LineAt(std::string_view sample, std::size_t start) {
  std::size_t end = start;
  while (end < sample.size() && sample[end] != '\r' && sample[end] != '\n') ++end;
  return sample.substr(start, end - start);
}

// Ranks the lines in the order the exchange sort leaves them: first the
// numbers (each sample sorted, the runs of equal values, the rank sums) and
// the shift found from them, then the ranked lists. The numbers as read go
// before the shift's work space is taken, and that goes before the lists take
// theirs, so that the three never stand in memory together.
template <typename Index>
void RankInOrder(std::string_view sampleA, std::string_view sampleB, Lines& lines,
                 TestResult& result) {
  const std::vector<Index> order = ExchangeSortOrder<Index>(lines.numbers);
  const std::size_t n = order.size();
  const auto countA = static_cast<std::size_t>(result.countA);
  result.sortedA.reserve(countA);
  result.sortedB.reserve(n - countA);
  // The lines stand anywhere in the input: each one's number, place and
  // text are asked for a few entries ahead (the place before the text that
  // depends on it), so that the walks do not wait for memory at every entry.
  constexpr std::size_t kAhead = 16;
  for (std::size_t first = 0, last = 0; first < n; first = last + 1) {
    const double number = lines.numbers[order[first]];
    last = first;
    while (last + 1 < n && lines.numbers[order[last + 1]] == number) {
      ++last;
      if (last + kAhead < n) Prefetch(&lines.numbers[order[last + kAhead]]);
    }
    if (last + kAhead < n) Prefetch(&lines.numbers[order[last + kAhead]]);
    const long long doubled = DoubledRank(first, last);
    if (last > first) result.ties.push_back({static_cast<long long>(last - first + 1), doubled});
    for (std::size_t k = first; k <= last; ++k) {
      const bool inA = order[k] < countA;
      (inA ? result.sortedA : result.sortedB).push_back(number);
      (inA ? result.doubledRankSumA : result.doubledRankSumB) += doubled;
    }
  }
  std::vector<double>().swap(lines.numbers);
  // The exact distribution is counted once, for the P values and the
  // shift's interval; without the memory for its work, the test stands
  // without the shift.
  const long long nA = result.countA;
  const auto total = static_cast<long long>(n);
  const auto counted = CountU(result.ties, total, nA);
  result.pValues =
      PValuesFrom(counted, result.ties, total, nA, result.doubledRankSumA - nA * (nA + 1));
  try {
    result.shift = HodgesLehmannShift(
        result.sortedA, result.sortedB,
        counted ? std::optional<IntervalPlaces>(ExactIntervalPlaces(*counted)) : std::nullopt,
        TieSum(result.ties));
  } catch (const std::bad_alloc&) {
    result.shift = std::nullopt;
  }

  // Room for every entry at once: the lists are never copied to grow. Each
  // entry is its line, " : A", " : " and a rank of at most the digits of n,
  // a sign blank and ".5".
  std::size_t digits = 1;
  for (std::size_t tens = 10; tens <= n; tens *= 10) ++digits;
  const std::size_t suffix = 4 + 3 + 1 + digits + 2;
  result.combined.reserve(n, sampleA.size() + sampleB.size() + n * suffix);
  result.ranksA.reserve(countA, sampleA.size() + countA * suffix);
  result.ranksB.reserve(n - countA, sampleB.size() + (n - countA) * suffix);
  result.combinedInA.reserve(n);
  auto lineOf = [&](std::size_t k) {
    const std::size_t line = order[k];
    return (line < countA ? sampleA.data() : sampleB.data()) + lines.starts[line];
  };
  std::string entry;
  std::size_t tie = 0;
  for (std::size_t first = 0, last = 0; first < n; first = last + 1) {
    // A run of equal values shares one rank text; every other value stands
    // alone.
    long long doubled = DoubledRank(first, first);
    last = first;
    if (tie < result.ties.size() &&
        static_cast<std::size_t>(FirstPlace(result.ties[tie])) == first) {
      doubled = result.ties[tie].doubledRank;
      last = first + static_cast<std::size_t>(result.ties[tie].size) - 1;
      ++tie;
    }
    const std::string rank = " : " + FormatNumber(static_cast<double>(doubled) / 2.0);
    for (std::size_t k = first; k <= last; ++k) {
      if (k + 2 * kAhead < n) Prefetch(&lines.starts[order[k + 2 * kAhead]]);
      if (k + kAhead < n) Prefetch(lineOf(k + kAhead));
      const std::size_t line = order[k];
      const bool inA = line < countA;
      entry.assign(LineAt(inA ? sampleA : sampleB, lines.starts[line]))
          .append(inA ? " : A" : " : B")
          .append(rank);
      EntryList& own = inA ? result.ranksA : result.ranksB;
      if (!lines.readingOf.empty() && lines.readingOf[line] != Lines::kNone) {
        const std::size_t reading = lines.readingOf[line];
        result.misread[0].push_back({result.combined.size(), reading});
        result.misread[inA ? 1 : 2].push_back({own.size(), reading});
      }
      result.combined.push_back(entry);
      result.combinedInA.push_back(inA);
      own.push_back(entry);
    }
  }
}

}  // namespace

std::string SignificanceText(long long countA, long long countB, std::string_view uText) {
  return VerdictOf(ShownDeviate(countA, countB, uText));
}

TestResult ComputeTest(std::string_view sampleA, std::string_view sampleB) {
  TestResult result;
  {
    Lines lines;
    const auto count =
        static_cast<std::size_t>(CountSampleEntries(sampleA) + CountSampleEntries(sampleB));
    lines.starts.reserve(count);
    lines.numbers.reserve(count);
    lines.count = count;
    ReadLines(sampleA, 'A', lines, result);
    result.countA = static_cast<long long>(lines.numbers.size());
    ReadLines(sampleB, 'B', lines, result);
    result.countB = static_cast<long long>(lines.numbers.size()) - result.countA;
    // 32-bit positions halve the work arrays; lists beyond that use 64 bits.
    if (count < std::numeric_limits<std::uint32_t>::max()) {
      RankInOrder<std::uint32_t>(sampleA, sampleB, lines, result);
    } else {
      RankInOrder<std::uint64_t>(sampleA, sampleB, lines, result);
    }
  }
  result.rankSumA = static_cast<double>(result.doubledRankSumA) / 2.0;
  result.rankSumB = static_cast<double>(result.doubledRankSumB) / 2.0;
  result.uA = UStatistic(result.countA, result.countB, result.rankSumA);
  result.uB = UStatistic(result.countB, result.countA, result.rankSumB);
  result.uText = FormatNumber(result.uA > result.uB ? result.uB : result.uA);
  result.deviate = ShownDeviate(result.countA, result.countB, result.uText);
  result.verdict = VerdictOf(result.deviate);
  return result;
}

}  // namespace mwu
