#ifndef MWU_ENGINE_U_TEST_H
#define MWU_ENGINE_U_TEST_H

// The Mann-Whitney U test on two unpaired samples, computed from the texts a
// user types: one value per line, each read once with CheckReading. What is
// shown is written with FormatNumber; what was read is kept as numbers, and
// every further statistic is found from those.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_list.h"
#include "engine/estimates.h"
#include "engine/exact_p.h"
#include "engine/number_text.h"
#include "engine/ranking.h"
#include "engine/sample_entries.h"

namespace mwu {

// A value text that was not read as the user typed it (see CheckReading).
struct UnreadLine {
  char sample;       // 'A' or 'B'
  long long line;    // from 1
  std::string text;  // the line as typed, its first kUnreadTextKept bytes
  double value;      // what was read
  Reading::Kind kind;
};

// How a line that was not read as typed was read (see CheckReading), kept
// for the notes that say so.
struct LineReading {
  Reading::Kind kind = Reading::Kind::AsTyped;
  double value = 0;
  int blanksInside = 0;
  int tabsInside = 0;
  std::string text;    // the line as typed, its first kUnreadTextKept bytes
  std::string unread;  // TextAfter: the part not read, its first kUnreadTextKept bytes
  bool operator==(const LineReading&) const = default;
};

// A row of a ranked list whose value was not read as typed.
struct MisreadRow {
  std::size_t row;      // its place in the list
  std::size_t reading;  // how it was read: its place in TestResult::readings
};
inline constexpr std::size_t kUnreadTextKept = 256;
inline constexpr std::size_t kUnreadLinesKept = 3;
inline constexpr std::size_t kNoNumberTextsKept = 4;

// Everything one computation shows, and what it read, as numbers: every
// statistic beyond the shown texts is found from those numbers, never from
// the texts.
struct TestResult {
  EntryList combined, ranksA, ranksB;  // ranked entries: all, then by sample
  long long countA = 0, countB = 0;    // sample sizes nA and nB
  double rankSumA = 0, rankSumB = 0, uA = 0, uB = 0;
  std::string uText;    // FormatNumber of the smaller U; of U(A) on a tie
  std::string verdict;  // "Consult a Statistical Table", or the deviate line,
                        // CR LF, and for |z| > 1.96 the significance line
  // The deviate the verdict shows (rounded to two decimals), for samples of
  // 20 or more.
  std::optional<double> deviate;

  // Each sample's values as read, ascending.
  std::vector<double> sortedA, sortedB;
  // The runs of two or more equal values in the combined ranking, in
  // ascending order: how many share each and their doubled rank. Every
  // other value stands alone at its place.
  std::vector<TieRun> ties;
  long long doubledRankSumA = 0, doubledRankSumB = 0;
  // The Hodges-Lehmann shift A - B with its interval, from the sorted
  // samples; nothing for an empty sample, or where its work space could not
  // be had.
  std::optional<ShiftEstimate> shift;
  // The P values: exact wherever the distribution could be counted,
  // otherwise the normal approximation; nothing for an empty sample.
  TestPValues pValues;

  // Values not read as typed: how many in each sample, whether a sample has
  // no line with anything but blanks and tabs, and the first few (sample A's
  // first), with their line numbers.
  long long unreadA = 0, unreadB = 0;
  bool blankA = true, blankB = true;
  std::vector<UnreadLine> firstUnread;
  // Of those, the lines of both samples that hold no number and were ranked
  // as 0 (blank lines, "NA", a heading): how many, and the first few
  // different ones, without blanks and tabs at their ends ("" for a blank
  // line), their first kUnreadTextKept bytes.
  long long noNumberLines = 0;
  std::vector<std::string> noNumberTexts;
  // Where the values not read as typed stand in the lists, found as the
  // lists are made: for `combined`, `ranksA` and `ranksB`, the rows in
  // ascending order, each with how it was read; each different reading once.
  std::array<std::vector<MisreadRow>, 3> misread;
  std::vector<LineReading> readings;
  // Which sample each row of `combined` is of: true for A.
  std::vector<bool> combinedInA;
};

// Appends to `ranks` every entry of the ranked list `combined` that belongs
// to the sample tagged `tag` ('A' or 'B'), in list order, and returns the sum
// of their ranks. An entry's rank is the text after its last " : " and its tag
// is the letter just before that separator, so a value text that contains "A"
// or "B" never puts an entry into the wrong sample.
double SumSampleRanks(const EntryList& combined, char tag, EntryList& ranks);

// Whether a rounded deviate is significant at the two-sided 5 % point: larger
// than 1.96 in size.
[[nodiscard]] constexpr bool IsSignificant(double deviate) {
  return deviate > 1.96 || deviate < -1.96;
}

// Rounds a deviate to two decimals, halves towards plus infinity.
[[nodiscard]] double RoundDeviate(double z);

// The deviate of U for samples of nA and nB values whose U statistic is
// shown as `uText`, rounded to two decimals (no tie or continuity
// correction); nothing below 20 values in either sample.
[[nodiscard]] std::optional<double> ShownDeviate(long long countA, long long countB,
                                                 std::string_view uText);

// The significance text for samples of nA and nB values whose U statistic is
// shown as `uText`: below 20 values in either sample, "Consult a Statistical
// Table"; otherwise "Standard Normal Deviate = " with the deviate rounded to
// two decimals (no tie or continuity correction), CR LF, and
// " This is significant at the P<=0.05" when the rounded |z| exceeds 1.96.
[[nodiscard]] std::string SignificanceText(long long countA, long long countB,
                                           std::string_view uText);

// The whole test on the text of sample A and the text of sample B. Keeps no
// state, never fails: text that holds no number reads as 0. Reads every
// value once: the entries, ranks, sums and texts it shows are those that
// AddSampleEntries, SortEntries, RankEntries and SumSampleRanks give, and
// the numbers it keeps are those that they read.
[[nodiscard]] TestResult ComputeTest(std::string_view sampleA, std::string_view sampleB);

}  // namespace mwu

#endif  // MWU_ENGINE_U_TEST_H
