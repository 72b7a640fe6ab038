#include "engine/u_test.h"

#include <cmath>

namespace mwu {
namespace {

constexpr long long kNormalMinimum = 20;  // smallest sample for the normal approximation
constexpr double kCriticalZ = 1.96;       // two-sided 5 % point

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

std::string SignificanceText(long long countA, long long countB, std::string_view uText) {
  if (countA < kNormalMinimum || countB < kNormalMinimum) return "Consult a Statistical Table";
  const double mean = static_cast<double>(countA) * static_cast<double>(countB) / 2.0;
  const double sd = std::sqrt(Variance(countA, countB));
  const double z = RoundDeviate((ReadNumber(uText) - mean) / sd);
  std::string verdict = "Standard Normal Deviate = " + FormatNumber(z) + "\r\n";
  if (std::fabs(z) > kCriticalZ) verdict += " This is significant at the P<=0.05";
  return verdict;
}

TestResult ComputeTest(std::string_view sampleA, std::string_view sampleB) {
  TestResult result;
  // Room for every entry at once: the list is never copied to grow.
  const auto lines =
      static_cast<std::size_t>(CountSampleEntries(sampleA) + CountSampleEntries(sampleB));
  result.combined.reserve(lines, sampleA.size() + sampleB.size() + 4 * lines);
  result.countA = AddSampleEntries(sampleA, " : A", result.combined);
  result.countB = AddSampleEntries(sampleB, " : B", result.combined);
  {
    // The numbers go as soon as the ranks are written.
    const std::vector<double> numbers = SortEntries(result.combined);
    RankEntries(result.combined, numbers);
  }

  result.rankSumA = SumSampleRanks(result.combined, 'A', result.ranksA);
  result.rankSumB = SumSampleRanks(result.combined, 'B', result.ranksB);
  result.uA = UStatistic(result.countA, result.countB, result.rankSumA);
  result.uB = UStatistic(result.countB, result.countA, result.rankSumB);
  result.uText = FormatNumber(result.uA > result.uB ? result.uB : result.uA);
  result.verdict = SignificanceText(result.countA, result.countB, result.uText);
  return result;
}

}  // namespace mwu
