// ComputeTest on two arbitrary byte strings: never fails, and the result
// always keeps the test's invariants. On small inputs the combined list is
// exactly the literal exchange sort's.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/u_test.h"
#include "fuzz_check.h"
#include "reference/literal_exchange.h"

namespace {

// Lines end at CR LF, a lone CR or a lone LF; text after the last break is a
// line too.
long long CountLines(std::string_view text) {
  long long lines = 0;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      ++lines;
      open = false;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      open = true;
    }
  }
  return lines + (open ? 1 : 0);
}

// A ranked entry ends in "<tag> :  <rank>".
char TagOf(std::string_view entry) {
  const std::size_t colon = entry.rfind(':');
  return colon >= 2 && colon != std::string_view::npos ? entry[colon - 2] : '?';
}

double RankOf(std::string_view entry) {
  std::string_view rank = entry.substr(entry.rfind(':') + 1);
  while (!rank.empty() && rank.front() == ' ') rank.remove_prefix(1);
  double value = -1;
  std::from_chars(rank.data(), rank.data() + rank.size(), value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string a = input.ConsumeRandomLengthString(size);
  const std::string b = input.ConsumeRemainingBytesAsString();
  const mwu::TestResult r = mwu::ComputeTest(a, b);

  const long long nA = r.countA;
  const long long nB = r.countB;
  const auto n = static_cast<std::size_t>(nA + nB);
  FUZZ_CHECK(nA == CountLines(a));
  FUZZ_CHECK(nB == CountLines(b));
  FUZZ_CHECK(r.combined.size() == n);
  FUZZ_CHECK(r.ranksA.size() == static_cast<std::size_t>(nA));
  FUZZ_CHECK(r.ranksB.size() == static_cast<std::size_t>(nB));

  // ranksA and ranksB split the combined list by sample, keeping its order;
  // ranks never decrease along it and add up to N(N + 1) / 2.
  std::size_t nextA = 0;
  std::size_t nextB = 0;
  double previous = 0;
  double total = 0;
  for (const std::string_view entry : r.combined) {
    const char tag = TagOf(entry);
    FUZZ_CHECK(tag == 'A' || tag == 'B');
    FUZZ_CHECK(entry == (tag == 'A' ? r.ranksA[nextA++] : r.ranksB[nextB++]));
    const double rank = RankOf(entry);
    FUZZ_CHECK(rank >= 1 && rank >= previous);
    previous = rank;
    total += rank;
  }
  const double expected_total = static_cast<double>(n) * static_cast<double>(n + 1) / 2;
  FUZZ_CHECK(total == expected_total);
  FUZZ_CHECK(r.rankSumA + r.rankSumB == expected_total);
  FUZZ_CHECK(r.uA + r.uB == static_cast<double>(nA) * static_cast<double>(nB));
  FUZZ_CHECK(r.uText == mwu::FormatNumber(r.uA > r.uB ? r.uB : r.uA));

  // The numbers kept beside the texts: each sample's, ascending, and the
  // ranks of their runs, as the entries show them.
  FUZZ_CHECK(r.sortedA.size() == static_cast<std::size_t>(nA));
  FUZZ_CHECK(r.sortedB.size() == static_cast<std::size_t>(nB));
  FUZZ_CHECK(std::is_sorted(r.sortedA.begin(), r.sortedA.end()));
  FUZZ_CHECK(std::is_sorted(r.sortedB.begin(), r.sortedB.end()));
  std::size_t at = 0;
  for (const mwu::TieRun& run : mwu::AllRuns(r.ties, nA + nB)) {
    for (long long k = 0; k < run.size; ++k, ++at) {
      FUZZ_CHECK(RankOf(r.combined[at]) * 2 == static_cast<double>(run.doubledRank));
    }
  }
  FUZZ_CHECK(at == n);

  // The P values are probabilities; where the whole distribution is
  // counted, counting only its tails gives the same.
  if (const auto& p = r.pValues; p.twoSided) {
    FUZZ_CHECK(p.twoSided->value >= 0 && p.twoSided->value <= 1);
    FUZZ_CHECK(p.oneSided->smaller >= 0 && p.oneSided->smaller <= 1);
    FUZZ_CHECK(p.oneSided->larger >= 0 && p.oneSided->larger <= 1);
    FUZZ_CHECK(p.oneSided->smaller + p.oneSided->larger >= 1 - 1e-9);
    const long long doubledUA = r.doubledRankSumA - nA * (nA + 1);
    const auto whole = mwu::CountU(r.ties, nA + nB, nA);
    const auto tails = mwu::ExactTailPValues(r.ties, nA + nB, nA, doubledUA);
    if (whole && tails) {
      const mwu::TestPValues all = mwu::ExactPValues(*whole, doubledUA, true);
      FUZZ_CHECK(std::fabs(tails->twoSided->value - all.twoSided->value) <= 1e-9);
      FUZZ_CHECK(std::fabs(tails->oneSided->smaller - all.oneSided->smaller) <= 1e-9);
      FUZZ_CHECK(std::fabs(tails->oneSided->larger - all.oneSided->larger) <= 1e-9);
    }
  }

  if (n <= 300) {
    FUZZ_CHECK(r.combined == mwu::reference::LiteralCombined(a, b));
    mwu::EntryList ranksA;
    mwu::EntryList ranksB;
    FUZZ_CHECK(mwu::SumSampleRanks(r.combined, 'A', ranksA) == r.rankSumA);
    FUZZ_CHECK(mwu::SumSampleRanks(r.combined, 'B', ranksB) == r.rankSumB);
    FUZZ_CHECK(ranksA == r.ranksA && ranksB == r.ranksB);
  }
  return 0;
}
