// What the window says of values that were not read as typed, without a
// toolkit: the notes of list rows and the verdict box's tooltip.

#include "window/form_description.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using mwu::form::EntryValue;
using mwu::form::FindUnreadValues;
using mwu::form::ReadingNote;
using mwu::form::VerdictNote;

// One case for ReadingNoteTest: `name` labels the generated test and `value` is one line as typed.
// `note` is what ReadingNote must return for it, and an empty note means the value was read as
// typed.
struct NoteCase {
  const char* name;
  std::string value;
  std::string note;
};

// gtest calls PrintTo to show a failing parameter. Printing only the name keeps long values, such
// as the 401-digit "Infinity" line, out of the failure message.
void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class ReadingNoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(ReadingNoteTest, SaysWhatWasRead) {
  EXPECT_EQ(ReadingNote(GetParam().value), GetParam().note);
}

// The last lambda names each instance after its case, so every case name must be unique and a
// valid identifier. In "LongTextCut" the quoted text keeps only its first 24 letters before the
// closing mark.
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
        NoteCase{"CarriageReturn", "5\r",
                 "Read as 5: \"\xE2\x90\x8D\" after the number was not read"},
        NoteCase{"Infinity", "1" + std::string(400, '0'),
                 "Read as infinity: too large for a number"},
        NoteCase{"LongTextCut", "abcdefghijklmnopqrstuvwxyz",
                 "Read as 0: no number in \"abcdefghijklmnopqrstuvwx\xE2\x80\xA6\""}),
    [](const testing::TestParamInfo<NoteCase>& info) { return info.param.name; });

// EntryValue takes the value part of a list entry, the text before its tag. "1,5 : A :  3" gives
// "1,5", an empty value line gives "", and an entry with no rank, "7 : A", still gives "7".
TEST(EntryValue, IsTheEntryWithoutTagAndRank) {
  EXPECT_EQ(EntryValue("1,5 : A :  3"), "1,5");
  EXPECT_EQ(EntryValue(" : B :  1.5"), "");
  EXPECT_EQ(EntryValue("7 : A"), "7");
}

// Line numbers count the sample box's lines from 1; the first three are
// named, the rest counted.
TEST(FindUnreadValues, NamesTheFirstFewByLine) {
  const auto unread = FindUnreadValues("3\r\n1,5\r\n\r\n7\r\n", "Weight\r\n2\r\nn/a\r\nx");
  EXPECT_EQ(unread.countA, 2);
  EXPECT_EQ(unread.countB, 3);
  EXPECT_FALSE(unread.emptyA);
  EXPECT_EQ(unread.summary,
            "5 values not read as typed: sample A line 2 (\"1,5\", read as 1), sample A line 3 "
            "(empty, read as 0), sample B line 1 (\"Weight\", read as 0), and 2 more");
  // When every value is read as typed, the summary is empty.
  EXPECT_EQ(FindUnreadValues("1\r\n2", "3").summary, "");
}

// A sample with no value, or only empty lines, is named in place of the P
// value; the line about unread values follows.
TEST(VerdictNote, NamesAnEmptySampleInPlaceOfThePValue) {
  const std::string a = "1\r\n2\r\n3";
  // An empty line and a line holding one blank. Both are read as 0 and listed as unread, yet B
  // still counts as empty.
  const std::string blanks = "\r\n \r\n";
  // With one sample empty the note names only that sample, with no P value and no line about
  // unread values.
  EXPECT_EQ(VerdictNote(mwu::ComputeTest(a, ""), FindUnreadValues(a, "")), "Sample B is empty");
  EXPECT_EQ(VerdictNote(mwu::ComputeTest("", a), FindUnreadValues("", a)), "Sample A is empty");
  EXPECT_EQ(VerdictNote(mwu::ComputeTest(a, blanks), FindUnreadValues(a, blanks)),
            "Sample B is empty\n2 values not read as typed: sample B line 1 (empty, read as 0), "
            "sample B line 2 (empty, read as 0)");
  EXPECT_EQ(VerdictNote(mwu::ComputeTest("", ""), FindUnreadValues("", "")),
            "Samples A and B are empty");
  // R: wilcox.test(c(1, 2, 3), c(4, 5, 6))$p.value is 0.1
  EXPECT_EQ(VerdictNote(mwu::ComputeTest(a, "4\r\n5\r\n6"), FindUnreadValues(a, "4\r\n5\r\n6")),
            "Exact two-sided P = 0.1000: not significant at P <= 0.05");
}

}  // namespace

namespace {

// Copied rows come once each, in list order, whatever order and overlap the
// selection's ranges have.
TEST(JoinedRows, EachRowOnceInListOrder) {
  // Entries in the list's "value : tag :  rank" form, at indexes 0 to 3.
  const mwu::EntryList entries{"1 : A :  1", "2 : B :  2", "3 : A :  3", "4 : B :  4"};
  // Ranges are inclusive {first, last} index pairs. {2,3}, {0,0} and {2,2} give rows 0, 2 and 3
  // once each, joined by the separator with none after the last row.
  EXPECT_EQ(mwu::form::JoinedRows(entries, {{2, 3}, {0, 0}, {2, 2}}, "\r\n"),
            "1 : A :  1\r\n3 : A :  3\r\n4 : B :  4");
  // A range past the end is clipped, so {1, 99} gives rows 1 to 3.
  EXPECT_EQ(mwu::form::JoinedRows(entries, {{1, 99}}, "\n"), "2 : B :  2\n3 : A :  3\n4 : B :  4");
  // An empty selection, or an empty list, gives "".
  EXPECT_EQ(mwu::form::JoinedRows(entries, {}, "\n"), "");
  EXPECT_EQ(mwu::form::JoinedRows({}, {{0, 5}}, "\n"), "");
}

}  // namespace

namespace {

TEST(OutOfMemoryText, SaysWhatWasNotDone) {
  using mwu::form::FailedStep;
  using mwu::form::OutOfMemoryText;
  // The sentence about the 64-bit program is expected only where pointers are 4 bytes, that is, in
  // a 32-bit build.
  const std::string wider = sizeof(void*) == 4 ? " The 64-bit program can take more." : "";
  // The line count is printed with thousands commas. A count of -1 leaves it out, and Compute
  // counts values, singular for 1, and speaks of both sample boxes.
  EXPECT_EQ(OutOfMemoryText(FailedStep::Paste, 'B', 60'000'000),
            "Not enough memory to paste 60,000,000 lines into sample B. The box holds what it "
            "held before." +
                wider);
  EXPECT_EQ(OutOfMemoryText(FailedStep::Paste, 'A', -1),
            "Not enough memory to paste into sample A. The box holds what it held before." + wider);
  EXPECT_EQ(OutOfMemoryText(FailedStep::Compute, 'A', 1),
            "Not enough memory to compute with 1 value. The sample boxes hold what they held "
            "before." +
                wider);
}

}  // namespace

namespace {

// Builds a sample box's text: each integer from `from` to `to`, inclusive, on its own line ended
// by CR LF.
std::string Column(int from, int to) {
  std::string text;
  for (int v = from; v <= to; ++v) text += std::to_string(v) + "\r\n";
  return text;
}

// The report of the typical run, row for row: the figures R gives for it.
// R: wilcox.test(1:20, 21:40, conf.int = TRUE)   # P < 0.0001, CI -24 to -16
TEST(Report, TheTypicalRunRowForRow) {
  // Every A is below every B, so U is 0 for A and 20 * 20 = 400 for B. The rank sums are 1 + ... +
  // 20 = 210 and 21 + ... + 40 = 610, and the deviate is (0 - 200) / sqrt(20 * 20 * 41 / 12) =
  // -5.41.
  const std::string a = Column(1, 20);
  const std::string b = Column(21, 40);
  const auto rows = mwu::form::Report(mwu::ComputeTest(a, b), a, b);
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
            "Values not read as typed\t0\t0\n");
  // The HTML form is checked only at its start and at one cell, where the label's ">" becomes
  // "&gt;".
  const std::string html = mwu::form::ReportHtml(rows);
  EXPECT_EQ(
      html.find("<table>\n<tr><th>Mann-Whitney U test</th><th>Sample A</th><th>Sample B</th>"), 0U);
  EXPECT_NE(html.find("<tr><td>Probability A &gt; B</td><td>0.000</td></tr>"), std::string::npos);
}

// Small samples and an empty one: no deviate, no figures that do not exist.
TEST(Report, WhatDoesNotExistIsADash) {
  // Rows are indexed as in the text report: 2 Median, 6 deviate, 7 two-sided P, 11 interval. A
  // missing figure is "-" in each of the row's cells, so every row keeps its full width.
  const auto rows = mwu::form::Report(mwu::ComputeTest("1\r\n2", ""), "1\r\n2", "");
  EXPECT_EQ(rows[2], (std::vector<std::string>{"Median", "1.5", "-"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"Standard normal deviate", "-"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"Two-sided P", "-", "-"}));
  EXPECT_EQ(rows[11], (std::vector<std::string>{"95% confidence interval", "-", "-", "-"}));
}

}  // namespace
