// What the window says of values that were not read as typed, without a
// toolkit: the notes of list rows and the verdict box's tooltip.

#include "window/findings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/u_test.h"
#include "window/figures.h"
#include "window/presentation.h"
#include "window/reading_notes.h"
#include "window/report.h"

namespace {

using mwu::form::FindingsOf;
using mwu::form::FindUnreadValues;
using mwu::form::ReadingNote;
using mwu::form::VerdictNote;

struct NoteCase {
  const char* name;
  std::string value;
  std::string note;
};

std::string Column(int from, int to) {
  std::string text;
  for (int v = from; v <= to; ++v) text += std::to_string(v) + "\r\n";
  return text;
}

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class ReadingNoteTest : public testing::TestWithParam<NoteCase> {};

// The value as the one line of sample A: what the test's reading found of
// it, as its row's note says it.
TEST_P(ReadingNoteTest, SaysWhatWasRead) {
  const mwu::TestResult result = mwu::ComputeTest(GetParam().value + "\n", "");
  ASSERT_EQ(result.countA, 1);
  const std::string note = result.readings.empty() ? "" : ReadingNote(result.readings.front());
  EXPECT_EQ(note, GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ReadingNoteTest,
    testing::Values(
        NoteCase{"Clean", " 2.50 ", ""},
        NoteCase{"DecimalComma", "1,5", "Read as 1: \",5\" after the number was not read"},
        NoteCase{"EmptyLine", "", "Read as 0: the line is empty"},
        NoteCase{"Header", "Weight", "Read as 0: no number in \"Weight\""},
        NoteCase{"UnicodeMinus",
                 "\xE2\x88\x92"
                 "3",
                 "Read as 0: no number in \"\xE2\x88\x92"
                 "3\""},
        NoteCase{"Unit", "-12.5kg", "Read as -12.5: \"kg\" after the number was not read"},
        NoteCase{"TwoCells", "4\t5", "Read as 45: the tab inside the number was ignored"},
        NoteCase{"Thousands", "1 000 000",
                 "Read as 1000000: the blanks inside the number were ignored"},
        NoteCase{"ControlCharacter", "5\x01",
                 "Read as 5: \"\xE2\x90\x81\" after the number was not read"},
        NoteCase{"Infinity", "1" + std::string(400, '0'),
                 "Read as infinity: too large for a number"},
        NoteCase{"LongTextCut", "abcdefghijklmnopqrstuvwxyz",
                 "Read as 0: no number in \"abcdefghijklmnopqrstuvwx\xE2\x80\xA6\""}),
    [](const testing::TestParamInfo<NoteCase>& info) { return info.param.name; });

// Line numbers count the sample box's lines from 1; the first three are
// named, the rest counted.
TEST(FindUnreadValues, NamesTheFirstFewByLine) {
  const auto unread =
      FindUnreadValues(mwu::ComputeTest("3\r\n1,5\r\n\r\n7\r\n", "Weight\r\n2\r\nn/a\r\nx"));
  EXPECT_EQ(unread.countA, 2);
  EXPECT_EQ(unread.countB, 3);
  EXPECT_FALSE(unread.emptyA);
  EXPECT_EQ(unread.summary,
            "5 values not read as typed: sample A line 2 (\"1,5\", read as 1), sample A line 3 "
            "(empty, read as 0), sample B line 1 (\"Weight\", read as 0), and 2 more");
  EXPECT_EQ(FindUnreadValues(mwu::ComputeTest("1\r\n2", "3")).summary, "");
}

std::string Note(const std::string& a, const std::string& b) {
  return VerdictNote(FindingsOf(mwu::ComputeTest(a, b)));
}

// A sample with no value, or only empty lines, is named in place of the P
// values; the line about unread values follows.
TEST(VerdictNote, NamesAnEmptySampleInPlaceOfThePValues) {
  const std::string a = "1\r\n2\r\n3";
  const std::string blanks = "\r\n \r\n";
  EXPECT_EQ(Note(a, ""), "Sample B is empty");
  EXPECT_EQ(Note("", a), "Sample A is empty");
  EXPECT_EQ(Note(a, blanks),
            "Sample B is empty\n2 values not read as typed: sample B line 1 (empty, read as 0), "
            "sample B line 2 (empty, read as 0)");
  EXPECT_EQ(Note("", ""), "Samples A and B are empty");
}

// An exact interval is labelled with the confidence it reaches: samples of
// 3 and 3 cannot reach 95 %, and their interval, every difference, misses
// the shift when all six values of one sample lie below the other's.
// R: 1 - 2 * pwilcox(0, 3, 3)   # 0.9; 1 - 2 * pwilcox(0, 1, 5)   # 0.6667
//    wilcox.test(4, c(1, 2, 3, 5, 6), conf.int = TRUE)$conf.int   # -2 3 (0.667)
TEST(IntervalText, SaysTheLevelItReaches) {
  struct Row {
    const char* a;
    const char* b;
    const char* text;
  };
  const Row rows[] = {
      {"1.1\n2.3\n3.7", "4.2\n5.9\n6.4", "90% CI -5.3 to -0.5"},
      {"4", "1\n2\n3\n5\n6", "66% CI -2 to 3"},
      {"1", "2", "no confidence interval (too few values)"},
      // R: wilcox.test(1:10, 11:20, conf.int = TRUE)$conf.int   # -13 -7
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", "11\n12\n13\n14\n15\n16\n17\n18\n19\n20",
       "95% CI -13 to -7"},
      // R's sleep data, with ties: coin's exact interval.
      // R: library(coin); confint(wilcox_test(extra ~ group, data = sleep, conf.int = TRUE,
      //                                       distribution = "exact"))$conf.int   # -3.5 0.0
      {"0.7\n-1.6\n-0.2\n-1.2\n-0.1\n3.4\n3.7\n0.8\n0.0\n2.0",
       "1.9\n0.8\n1.1\n0.1\n-0.1\n4.4\n5.5\n1.6\n4.6\n3.4", "95% CI -3.5 to 0"},
  };
  for (const Row& row : rows) {
    const auto shift = mwu::ComputeTest(row.a, row.b).shift;
    ASSERT_TRUE(shift.has_value()) << row.a;
    EXPECT_EQ(mwu::form::IntervalText(*shift), row.text) << row.a;
  }
  // The report names the interval by its level, or says there is none.
  const auto report = mwu::form::Report(FindingsOf(mwu::ComputeTest("1", "2")));
  EXPECT_EQ(report[11],
            (std::vector<std::string>{"Confidence interval", "-", "-", "too few values"}));
}

TEST(VerdictNote, GivesTheTwoSidedAndBothOneSidedPValues) {
  // R: wilcox.test(c(1, 2, 3), c(4, 5, 6))$p.value                           # 0.1
  // R: wilcox.test(c(1, 2, 3), c(4, 5, 6), alternative = "less")$p.value     # 0.05
  // R: wilcox.test(c(1, 2, 3), c(4, 5, 6), alternative = "greater")$p.value  # 1
  EXPECT_EQ(Note("1\r\n2\r\n3", "4\r\n5\r\n6"),
            "Exact two-sided P = 0.1000: not significant at P <= 0.05\n"
            "One-sided P, A smaller = 0.05000; A larger = 1.000");
  // Beyond what can be counted: the normal approximation, U(A) at its mean.
  const std::string column = Column(1, 100'001);
  const std::string note = Note(column, column);
  EXPECT_NE(note.find("\nOne-sided P, A smaller = 0.5000; A larger = 0.5000 (normal "
                      "approximation)"),
            std::string::npos)
      << note;
}

// Twenty 1s against seven 0s and thirteen 1s: the verdict's deviate, without
// a tie correction, is -1.89 and not significant; the exact P, ties
// included, is. The tooltip says why the two differ.
TEST(VerdictNote, ExplainsWhenTheExactPAndTheVerdictDisagree) {
  std::string a;
  std::string b;
  for (int i = 0; i < 20; ++i) a += "1\r\n";
  for (int i = 0; i < 20; ++i) b += i < 7 ? "0\r\n" : "1\r\n";
  const mwu::TestResult result = mwu::ComputeTest(a, b);
  EXPECT_EQ(result.verdict, "Standard Normal Deviate = -1.89\r\n");
  // R: coin::pvalue(coin::wilcox_test(x ~ g, data = data.frame(x = c(rep(1, 20), rep(0, 7),
  //      rep(1, 13)), g = factor(rep(c("A", "B"), each = 20))), distribution = "exact"))
  //    # 0.008316; with alternative = "less" 1, with "greater" 0.004158
  EXPECT_EQ(VerdictNote(FindingsOf(result)),
            "Exact two-sided P = 0.008316 (ties included): significant at P <= 0.05\n"
            "One-sided P, A smaller = 1.000; A larger = 0.004158\n"
            "The exact P is significant where the verdict, from the deviate, is not: the standard "
            "normal deviate is not corrected for ties, so the exact P is the one to report.");
}

// Beyond counting the disagreement is the corrected approximation's: 240 of
// A's thousand values and 200 of B's are 1 to 9, the rest 0.
TEST(VerdictNote, ExplainsWhenTheCorrectedPAndTheVerdictDisagree) {
  std::string a;
  std::string b;
  for (int i = 0; i < 1000; ++i) a += (i < 760 ? "0" : std::to_string(1 + i % 9)) + "\n";
  for (int i = 0; i < 1000; ++i) b += (i < 800 ? "0" : std::to_string(1 + i % 9)) + "\n";
  const mwu::TestResult result = mwu::ComputeTest(a, b);
  EXPECT_EQ(result.verdict, "Standard Normal Deviate = -1.56\r\n");
  // R: a <- c(rep(0, 760), ((760:999) %% 9) + 1); b <- c(rep(0, 800), ((800:999) %% 9) + 1)
  //    wilcox.test(a, b, exact = FALSE, correct = TRUE, alternative = alt)$p.value
  //    # two.sided 0.0314792, less 0.984265, greater 0.0157396
  EXPECT_EQ(VerdictNote(FindingsOf(result)),
            "Two-sided P = 0.03148 from the normal approximation, corrected for ties and "
            "continuity (samples too large to count the exact distribution): significant at "
            "P <= 0.05\n"
            "One-sided P, A smaller = 0.9843; A larger = 0.01574 (normal approximation)\n"
            "The corrected P is significant where the verdict, from the deviate, is not: the "
            "standard normal deviate is rounded and not corrected for ties or continuity, so the "
            "corrected P is the one to report.");
}

}  // namespace

namespace {

// Copied rows come once each, in list order, whatever order and overlap the
// selection's ranges have.
TEST(JoinedRows, EachRowOnceInListOrder) {
  const mwu::EntryList entries{"1 : A :  1", "2 : B :  2", "3 : A :  3", "4 : B :  4"};
  EXPECT_EQ(mwu::form::JoinedRows(entries, {{2, 3}, {0, 0}, {2, 2}}, "\r\n"),
            "1 : A :  1\r\n3 : A :  3\r\n4 : B :  4");
  EXPECT_EQ(mwu::form::JoinedRows(entries, {{1, 99}}, "\n"), "2 : B :  2\n3 : A :  3\n4 : B :  4");
  EXPECT_EQ(mwu::form::JoinedRows(entries, {}, "\n"), "");
  EXPECT_EQ(mwu::form::JoinedRows({}, {{0, 5}}, "\n"), "");
}

// The same rows as a table of value, sample and rank, the value as typed:
// the sample and rank from each row's facts, not read back from its text.
TEST(RowsTable, ValueSampleAndRankInColumns) {
  // Read as 1, 9 and 0, 0: B's two zeros share ranks 1 and 2.
  const mwu::form::Presentation p =
      mwu::form::PresentationOf(mwu::ComputeTest("1,5\n9\n", "\na<b\n"));
  const mwu::EntryList& entries = p.rows[0];
  ASSERT_EQ(entries.size(), 4U);
  EXPECT_EQ(mwu::form::RowsTable(entries, p.facts[0], {{2, 2}, {0, 1}}),
            "<table>\n<tr><th>Value</th><th>Sample</th><th>Rank</th></tr>\n"
            "<tr><td></td><td>B</td><td>1.5</td></tr>\n"
            "<tr><td>a&lt;b</td><td>B</td><td>1.5</td></tr>\n"
            "<tr><td>1,5</td><td>A</td><td>3</td></tr>\n</table>\n");
  // A sample's own list: its rows' places in the sample.
  EXPECT_EQ(mwu::form::RowsTable(p.rows[1], p.facts[1], {{1, 1}}),
            "<table>\n<tr><th>Value</th><th>Sample</th><th>Rank</th></tr>\n"
            "<tr><td>9</td><td>A</td><td>4</td></tr>\n</table>\n");
  // Beyond a spreadsheet's rows, no table: the text alone.
  std::string column;
  for (std::size_t row = 0; row <= mwu::form::kMostTableRows; ++row) column += "1\n";
  const mwu::form::Presentation many = mwu::form::PresentationOf(mwu::ComputeTest(column, ""));
  const std::size_t last = many.rows[0].size() - 1;
  EXPECT_EQ(mwu::form::RowsTable(many.rows[0], many.facts[0], {{0, last}}), "");
  EXPECT_NE(mwu::form::RowsTable(many.rows[0], many.facts[0], {{1, last}}), "");
}

}  // namespace

namespace {

// The report of the typical run, row for row: the figures R gives for it.
// R: wilcox.test(1:20, 21:40, conf.int = TRUE)   # P < 0.0001, CI -24 to -16
TEST(Report, TheTypicalRunRowForRow) {
  const std::string a = Column(1, 20);
  const std::string b = Column(21, 40);
  const auto rows = mwu::form::Report(FindingsOf(mwu::ComputeTest(a, b)));
  EXPECT_EQ(mwu::form::ReportText(rows),
            "Mann-Whitney U test\tSample A\tSample B\n"
            "Count\t20\t20\n"
            "Median\t10.5\t30.5\n"
            "Rank sum\t210\t610\n"
            "U\t400\t0\n"
            "Test statistic U\t0\n"
            "Standard normal deviate\t-5.41\n"
            "Two-sided P\t< 0.0001\texact\n"
            "One-sided P, A smaller\t< 0.0001\texact\n"
            "One-sided P, A larger\t1.000\texact\n"
            "Hodges-Lehmann shift A - B\t-20\n"
            "95% confidence interval\t-24\t-16\texact\n"
            "Rank-biserial correlation\t-1.000\n"
            "Probability A > B\t0.000\n"
            "Direction\tA tends to be smaller than B\n"
            "Values not read as typed\t0\t0\n");
  const std::string html = mwu::form::ReportHtml(rows);
  EXPECT_EQ(
      html.find("<table>\n<tr><th>Mann-Whitney U test</th><th>Sample A</th><th>Sample B</th>"), 0U);
  EXPECT_NE(html.find("<tr><td>Probability A &gt; B</td><td>0.000</td></tr>"), std::string::npos);
  EXPECT_EQ(mwu::form::UNote(FindingsOf(mwu::ComputeTest(a, b))),
            "A tends to be smaller than B: P(A > B) = 0.000; rank-biserial r = -1.000; shift A - B "
            "(Hodges-Lehmann) = -20, 95% CI -24 to -16 (exact)");
}

// Every derived figure by one rule: no floating-point noise, counts without
// an exponent, P values to four significant digits that never round to 1.
TEST(Figures, OneRuleForDerivedFigures) {
  const std::pair<double, std::string> values[] = {
      {-4.450000000000001, "-4.45"},
      {-7.199999999999999, "-7.2"},
      {-2.299999999999997, "-2.3"},
      {5'000'000, "5000000"},
      {0.25, "0.25"},
      {-0.1, "-0.1"},
      {std::numeric_limits<double>::infinity(), "Inf"},
      {std::nan(""), "-"},
  };
  for (const auto& [value, text] : values) EXPECT_EQ(mwu::form::Figure(value), text) << value;
  const std::pair<double, std::string> ps[] = {
      {0.99998, "> 0.9999"}, {0.00004, "< 0.0001"}, {0.01189, "0.01189"}, {0.1, "0.1000"},
      {0.099999, "0.1000"},  {0.99984, "0.9998"},   {1.0, "1.000"},       {0.0001, "0.0001000"},
  };
  for (const auto& [p, text] : ps) EXPECT_EQ(mwu::form::PFigure(p), text) << p;
}

// Small samples and an empty one: no deviate, no figures that do not exist.
TEST(Report, WhatDoesNotExistIsADash) {
  const auto rows = mwu::form::Report(FindingsOf(mwu::ComputeTest("1\r\n2", "")));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Median", "1.5", "-"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"Standard normal deviate", "-"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"Two-sided P", "-", "-"}));
  EXPECT_EQ(rows[11], (std::vector<std::string>{"95% confidence interval", "-", "-", "-"}));
}

// A value read as infinity is one far value: the shift stays finite (the R
// reference is in the engine's shift table). Infinity minus infinity, where
// it decides a figure, is a dash; an infinite figure is "Inf".
TEST(Findings, InfinitiesAsFarValuesAndDashes) {
  const std::string a = "1.5\n3.2\n4.8\n6.1\n2.7\n9.9\n0.4\n5.3\n7.7\n1e400";
  const std::string b = "2.0\n3.9\n5.5\n7.3\n8.4\n6.6\n1.1\n4.2\n9.1\n2.6";
  const auto shift = FindingsOf(mwu::ComputeTest(a, b)).shift;
  ASSERT_TRUE(shift.has_value());
  EXPECT_NEAR(shift->shift, 0.25, 1e-12);
  EXPECT_NEAR(shift->lower, -3.1, 1e-12);
  EXPECT_NEAR(shift->upper, 3.7, 1e-12);
  const auto rows = mwu::form::Report(FindingsOf(mwu::ComputeTest("1\n2\n1e400", "1e999")));
  EXPECT_EQ(rows[10], (std::vector<std::string>{"Hodges-Lehmann shift A - B", "-Inf"}));
  // Three values against one reach 75 %: the shift lies beyond every
  // difference when B's value ranks first (one way in four).
  EXPECT_EQ(rows[11], (std::vector<std::string>{"75% confidence interval", "-Inf", "-", "exact"}));
}

}  // namespace
