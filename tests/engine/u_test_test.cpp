#include "engine/u_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace mwu {
namespace {

constexpr const char* kTable = "Consult a Statistical Table";

// Values one per line, each line ended by CR LF.
std::string Lines(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& v : values) text += v + "\r\n";
  return text;
}

std::string Range(int from, int to) {
  std::vector<std::string> values;
  for (int v = from; v <= to; ++v) values.push_back(std::to_string(v));
  return Lines(values);
}

// The typical run: A = 1..20 lies wholly below B = 21..40.
// RA = 1 + ... + 20 = 210, RB = 21 + ... + 40 = 610;
// U(A) = 400 + 210 - 210 = 400, U(B) = 400 + 210 - 610 = 0, U = 0;
// z = (0 - 200) / sqrt(20 * 20 * 41 / 12) = -200 / 36.968 = -5.41.
// In R, wilcox.test(1:20, 21:40, exact = FALSE, correct = FALSE) reports
// W = RA - nA (nA + 1) / 2 = 0, which is U(B) here, and the same |z|.
TEST(ComputeTest, TypicalRunOfTwentyAgainstTwenty) {
  const TestResult r = ComputeTest(Range(1, 20), Range(21, 40));
  ASSERT_EQ(r.combined.size(), 40U);
  for (int k = 0; k < 40; ++k) {
    const std::string rank = " " + std::to_string(k + 1);
    EXPECT_EQ(r.combined[k], std::to_string(k + 1) + (k < 20 ? " : A : " : " : B : ") + rank);
  }
  EXPECT_EQ(r.ranksA, EntryList(r.combined.begin(), r.combined.begin() + 20));
  EXPECT_EQ(r.ranksB, EntryList(r.combined.begin() + 20, r.combined.end()));
  EXPECT_EQ(r.countA, 20);
  EXPECT_EQ(r.countB, 20);
  EXPECT_EQ(r.rankSumA, 210);
  EXPECT_EQ(r.rankSumB, 610);
  EXPECT_EQ(r.uA, 400);
  EXPECT_EQ(r.uB, 0);
  EXPECT_EQ(r.uText, " 0");
  EXPECT_EQ(r.verdict, "Standard Normal Deviate = -5.41\r\n This is significant at the P<=0.05");
}

// Shier (2004), "Statistics: 2.3 The Mann-Whitney U Test", Mathematics
// Learning Support Centre. Sorted: 11B 12B 16A 17B 19A 20B 22A 24A 29A, ranks
// 1 to 9. RA = 3 + 5 + 7 + 8 + 9 = 32, RB = 1 + 2 + 4 + 6 = 13;
// U(A) = 5 x 4 + 5 x 6 / 2 - 32 = 20 + 15 - 32 = 3,
// U(B) = 5 x 4 + 4 x 5 / 2 - 13 = 20 + 10 - 13 = 17; U = 3.
// In R, wilcox.test(c(19, 22, 16, 29, 24), c(20, 11, 17, 12)) reports W = 17.
TEST(ComputeTest, ShierPublishedExample) {
  const TestResult r = ComputeTest("19\r\n22\r\n16\r\n29\r\n24", "20\r\n11\r\n17\r\n12");
  EXPECT_EQ(r.combined,
            (EntryList{"11 : B :  1", "12 : B :  2", "16 : A :  3", "17 : B :  4", "19 : A :  5",
                       "20 : B :  6", "22 : A :  7", "24 : A :  8", "29 : A :  9"}));
  EXPECT_EQ(r.rankSumA, 32);
  EXPECT_EQ(r.rankSumB, 13);
  EXPECT_EQ(r.uA, 3);
  EXPECT_EQ(r.uB, 17);
  EXPECT_EQ(r.uText, " 3");
  EXPECT_EQ(r.verdict, kTable);
}

struct SummaryCase {
  std::string name;
  std::string a, b;
  long long countA, countB;
  double rankSumA, rankSumB, uA, uB;
  std::string uText, verdict;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class ComputeSummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ComputeSummaryTest, CountsSumsAndU) {
  const SummaryCase& c = GetParam();
  const TestResult r = ComputeTest(c.a, c.b);
  EXPECT_EQ(r.countA, c.countA);
  EXPECT_EQ(r.countB, c.countB);
  EXPECT_EQ(r.rankSumA, c.rankSumA);
  EXPECT_EQ(r.rankSumB, c.rankSumB);
  EXPECT_EQ(r.uA, c.uA);
  EXPECT_EQ(r.uB, c.uB);
  EXPECT_EQ(r.uText, c.uText);
  EXPECT_EQ(r.verdict, c.verdict);
  EXPECT_EQ(r.ranksA.size(), static_cast<std::size_t>(c.countA));
  EXPECT_EQ(r.ranksB.size(), static_cast<std::size_t>(c.countB));
}

// Hand calculations; U(X) = nA x nB + nX (nX + 1) / 2 - RX.
INSTANTIATE_TEST_SUITE_P(
    HandCalculated, ComputeSummaryTest,
    ::testing::Values(
        // Ranks 1.5 1.5 3.5 3.5: RA = RB = 5, U(A) = U(B) = 4 + 3 - 5 = 2; U is U(A)'s text.
        SummaryCase{"EqualUGivesTextOfUA", "2\r\n1", "2\r\n1", 2, 2, 5, 5, 2, 2, " 2", kTable},
        // Both 1: ranks 1.5, U(A) = U(B) = 1 + 1 - 1.5 = .5.
        SummaryCase{"SingleTiedPair", "1", "1", 1, 1, 1.5, 1.5, 0.5, 0.5, " .5", kTable},
        SummaryCase{"BothEmpty", "", "", 0, 0, 0, 0, 0, 0, " 0", kTable},
        // B alone: RB = 1 + 2 = 3, U(B) = 0 + 3 - 3 = 0.
        SummaryCase{"EmptySampleA", "", "1\r\n2", 0, 2, 0, 3, 0, 0, " 0", kTable},
        // 25 against 19 values never gets a deviate, however far apart.
        SummaryCase{"NineteenIsTooFewForTheDeviate", Range(1, 25), Range(101, 119), 25, 19, 325,
                    665, 475, 0, " 0", kTable},
        // "NB" and "B12" read as 0 and tie (ranks 1.5); 3 has rank 3, 4 rank 4. Both
        // stay in sample A although their texts hold a "B": RA = 6, RB = 4,
        // U(A) = 3 + 6 - 6 = 3, U(B) = 3 + 1 - 4 = 0.
        SummaryCase{"LettersInsideValuesKeepTheirSample", "NB\r\nB12\r\n3", "4", 3, 1, 6, 4, 3, 0,
                    " 0", kTable},
        // Empty lines are values of 0: A = {0, 5}, B = {0}; ranks 1.5 1.5 3.
        SummaryCase{"EmptyLinesCountAsZero", "\r\n5\r\n", "\r\n", 2, 1, 4.5, 1.5, 0.5, 1.5, " .5",
                    kTable}),
    [](const auto& info) { return info.param.name; });

// Near the 5 % point. A = 2, 4, ..., 40; every B value v adds to U(A) the
// number of A values below v, and a half for an A value equal to v.
// Six 41s give 6 x 20 = 120; with one 16 (7 below, one equal) U(A) = 127.5,
// with one 15 (7 below) U(A) = 127; thirteen 1s add nothing.
// sd = sqrt(20 x 20 x 41 / 12) = 36.9685; (127.5 - 200) / sd = -1.9611 -> -1.96,
// not significant; (127 - 200) / sd = -1.9747 -> -1.97, significant.
TEST(ComputeTest, DeviateAtTheFivePercentPoint) {
  std::vector<std::string> a;
  for (int v = 2; v <= 40; v += 2) a.push_back(std::to_string(v));
  auto b_with = [](const char* middle) {
    std::vector<std::string> b(6, "41");
    b.emplace_back(middle);
    b.insert(b.end(), 13, "1");
    return Lines(b);
  };
  const TestResult at = ComputeTest(Lines(a), b_with("16"));
  EXPECT_EQ(at.uText, " 127.5");
  EXPECT_EQ(at.verdict, "Standard Normal Deviate = -1.96\r\n");
  const TestResult beyond = ComputeTest(Lines(a), b_with("15"));
  EXPECT_EQ(beyond.uText, " 127");
  EXPECT_EQ(beyond.verdict,
            "Standard Normal Deviate = -1.97\r\n This is significant at the P<=0.05");
}

TEST(RoundDeviate, TwoDecimalsHalvesUpward) {
  const std::pair<double, double> rows[] = {
      {-1.9649, -1.96}, {-1.9651, -1.97}, {-1.9549, -1.95}, {-5.4100001, -5.41},
      {-0.004, 0},      {-0.125, -0.12},  {0.125, 0.13},
  };
  for (auto [raw, rounded] : rows) EXPECT_EQ(RoundDeviate(raw), rounded) << raw;
}

TEST(SignificanceText, NeedsTwentyInEachSample) {
  EXPECT_EQ(SignificanceText(19, 400, " 0"), kTable);
  EXPECT_EQ(SignificanceText(400, 19, " 0"), kTable);
  EXPECT_EQ(SignificanceText(20, 20, " 200"), "Standard Normal Deviate =  0\r\n");
}

// Independent of entry order and texts: ranks from std::sort with the
// textbook average-rank rule, on random samples with ties, odd texts and
// every line-break style.
TEST(ComputeTest, AgreesWithIndependentRankSums) {
  const std::vector<std::pair<std::string, double>> pool = {
      {"1", 1},    {"1.0", 1},  {" 2 ", 2},    {"2D0", 2},  {"-3", -3}, {"x", 0},
      {"", 0},     {"NA", 0},   {"1,5", 1},    {"4 5", 45}, {"B12", 0}, {"7kg", 7},
      {"1e1", 10}, {".5", 0.5}, {"-.5", -0.5}, {"3\t", 3},  {"A", 0}};
  const char* breaks[] = {"\r\n", "\n", "\r"};
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    std::vector<double> a;
    std::vector<double> b;
    // One line-break style per sample; the last line keeps its break when it
    // is empty, since a break at the very end adds no entry.
    auto make = [&](std::vector<double>& values) {
      const char* br = breaks[rng() % 3];
      // Mostly small samples; every 25th round a large one.
      const int most = round % 25 == 0 ? 3000 : 60;
      const int size = std::uniform_int_distribution<int>(0, most)(rng);
      std::string text;
      for (int i = 0; i < size; ++i) {
        const auto& [line, value] = pool[rng() % pool.size()];
        text += line;
        if (i + 1 < size || line.empty() || rng() % 2 == 0) text += br;
        values.push_back(value);
      }
      return text;
    };
    const std::string textA = make(a);
    const std::string textB = make(b);
    std::vector<double> all = a;
    all.insert(all.end(), b.begin(), b.end());
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    auto rank_of = [&](double v) {
      const auto lo = std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
      const auto hi = std::upper_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
      return static_cast<double>(lo + 1 + hi) / 2.0;
    };
    double ra = 0;
    double rb = 0;
    for (double v : a) ra += rank_of(v);
    for (double v : b) rb += rank_of(v);
    const auto nA = static_cast<double>(a.size());
    const auto nB = static_cast<double>(b.size());

    const TestResult r = ComputeTest(textA, textB);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(r.countA, static_cast<long long>(a.size()));
    ASSERT_EQ(r.countB, static_cast<long long>(b.size()));
    EXPECT_EQ(r.rankSumA, ra);
    EXPECT_EQ(r.rankSumB, rb);
    EXPECT_EQ(r.uA, nA * nB + nA * (nA + 1) / 2 - ra);
    EXPECT_EQ(r.uB, nA * nB + nB * (nB + 1) / 2 - rb);
    EXPECT_EQ(r.uA + r.uB, nA * nB);
    if (nA >= 20 && nB >= 20) {
      const double z =
          (std::min(r.uA, r.uB) - nA * nB / 2) / std::sqrt(nA * nB * (nA + nB + 1) / 12);
      EXPECT_NE(r.verdict.find(FormatNumber(std::floor(z * 100 + 0.5) / 100)), std::string::npos);
    } else {
      EXPECT_EQ(r.verdict, kTable);
    }

    // The numbers kept beside the texts: each sample sorted, and the runs
    // of equal values with their shared ranks.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(r.sortedA, a);
    EXPECT_EQ(r.sortedB, b);
    const std::vector<TieRun> runs = AllRuns(r.ties, r.countA + r.countB);
    std::size_t at = 0;
    for (const TieRun& run : runs) {
      ASSERT_LT(at, sorted.size());
      EXPECT_EQ(static_cast<double>(run.doubledRank) / 2, rank_of(sorted[at]));
      at += static_cast<std::size_t>(run.size);
    }
    EXPECT_EQ(at, sorted.size());

    // The lists and texts are those of the step-by-step procedure: entries
    // made, sorted, ranked, and each sample's read back from the ranks.
    if (sorted.size() <= 200) {
      EntryList combined;
      AddSampleEntries(textA, " : A", combined);
      AddSampleEntries(textB, " : B", combined);
      RankEntries(combined, SortEntries(combined));
      EntryList ranksA;
      EntryList ranksB;
      EXPECT_EQ(SumSampleRanks(combined, 'A', ranksA), r.rankSumA);
      EXPECT_EQ(SumSampleRanks(combined, 'B', ranksB), r.rankSumB);
      EXPECT_EQ(r.combined, combined);
      EXPECT_EQ(r.ranksA, ranksA);
      EXPECT_EQ(r.ranksB, ranksB);
      EXPECT_EQ(r.verdict, SignificanceText(r.countA, r.countB, r.uText));
    }
  }
}

}  // namespace
}  // namespace mwu

namespace mwu {
namespace {

// The reading says where the values not read as typed stand in each list,
// and how each was read, as the lists are made: each different reading
// once, and the lines with no number counted with their first few texts.
TEST(ComputeTest, KeepsWhereAndHowValuesWereNotReadAsTyped) {
  const TestResult r = ComputeTest("NA\n5\n1,5\nNA\n", "3\n\n");
  // Read as 0, 5, 1, 0 and 3, 0; ranked: the three zeros (A, A, B), 1, 3, 5.
  ASSERT_EQ(r.combined.size(), 6U);
  EXPECT_EQ(r.readings.size(), 3U);  // "NA" twice, "1,5", the empty line
  std::vector<std::size_t> rows;
  for (const MisreadRow& m : r.misread[0]) rows.push_back(m.row);
  EXPECT_EQ(rows, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(r.readings[r.misread[0][0].reading].text, "NA");
  EXPECT_EQ(r.misread[0][0].reading, r.misread[0][1].reading);
  EXPECT_EQ(r.readings[r.misread[0][2].reading].kind, Reading::Kind::Empty);
  const LineReading& comma = r.readings[r.misread[0][3].reading];
  EXPECT_EQ(comma.kind, Reading::Kind::TextAfter);
  EXPECT_EQ(comma.value, 1);
  EXPECT_EQ(comma.unread, ",5");
  ASSERT_EQ(r.misread[1].size(), 3U);  // A: 0, 0, 1, 5
  EXPECT_EQ(r.misread[1][2].row, 2U);
  ASSERT_EQ(r.misread[2].size(), 1U);  // B: 0, 3
  EXPECT_EQ(r.misread[2][0].row, 0U);
  EXPECT_EQ(r.noNumberLines, 3);
  EXPECT_EQ(r.noNumberTexts, (std::vector<std::string>{"NA", ""}));

  // A million blank lines share one reading.
  const TestResult blank = ComputeTest(std::string(1'000'000, '\n'), "1\n");
  EXPECT_EQ(blank.readings.size(), 1U);
  EXPECT_EQ(blank.misread[0].size(), 1'000'000U);
  EXPECT_TRUE(ComputeTest("1\n2\n", "3\n").readings.empty());
}

}  // namespace
}  // namespace mwu
