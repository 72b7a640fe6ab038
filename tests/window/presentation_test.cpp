// What the window shows after each step, without a toolkit: tooltips, row
// notes, the announcement, and what a failed step keeps.

#include "window/presentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace form = mwu::form;

std::string Column(int from, int to) {
  std::string text;
  for (int v = from; v <= to; ++v) text += std::to_string(v) + "\r\n";
  return text;
}

// R's sleep data, extra hours of sleep under two drugs.
const std::string kSleepA =
    "0.7\r\n-1.6\r\n-0.2\r\n-1.2\r\n-0.1\r\n3.4\r\n3.7\r\n0.8\r\n0.0\r\n2.0";
const std::string kSleepB = "1.9\r\n0.8\r\n1.1\r\n0.1\r\n-0.1\r\n4.4\r\n5.5\r\n1.6\r\n4.6\r\n3.4";

TEST(Presentation, ToolTipIsTheWholeTextOnlyWhereTheBoxCutsIt) {
  const struct {
    form::ControlShow shown;
    bool cut;
    std::string tip;
  } cases[] = {
      {{"", ""}, false, ""},
      {{" 5", ""}, false, ""},
      {{" 5", ""}, true, " 5"},
      {{" 5", "r = 1"}, false, "r = 1"},
      {{" 5", "r = 1"}, true, " 5\nr = 1"},
      {{"", "Your sorted data"}, true, "Your sorted data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form::ToolTipOf(c.shown, c.cut), c.tip) << c.shown.text << " / " << c.shown.note;
  }
}

// A row's note comes from what the reading found of its value; a row that
// was read as typed has none, and its tooltip is the whole entry where the
// list cuts it off.
TEST(Presentation, RowTipSaysWhatWasReadElseTheWholeEntryOfARowCutOff) {
  const form::Presentation p = form::PresentationOf(mwu::ComputeTest("1,5\n", "3\n"));
  ASSERT_EQ(p.rows[0].size(), 2U);
  const form::RowFacts& facts = p.facts[0];
  EXPECT_EQ(form::RowNote(facts, 0), "Read as 1: \",5\" after the number was not read");
  EXPECT_EQ(form::RowTip(facts, 0, p.rows[0][0], false), form::RowNote(facts, 0));
  EXPECT_EQ(form::RowTip(facts, 0, p.rows[0][0], true), form::RowNote(facts, 0));
  EXPECT_EQ(form::RowTip(facts, 1, p.rows[0][1], true), "3 : B :  2");
  EXPECT_EQ(form::RowTip(facts, 1, p.rows[0][1], false), "");
  EXPECT_EQ(form::RowNote(facts, 1), "");
  // Sample A's own list: its one row, with the same note.
  EXPECT_EQ(form::RowNote(p.facts[1], 0), form::RowNote(facts, 0));
  EXPECT_EQ(form::RowNote(p.facts[2], 0), "");
  // An entry of megabytes: its start and end around an ellipsis.
  const std::string huge = "1." + std::string(3'000'000, '5') + " : A :  1";
  const std::string tip = form::RowTip({}, 0, huge, true);
  EXPECT_LT(tip.size(), 100'000u);
  EXPECT_NE(tip.find("\u2026"), std::string::npos);
  EXPECT_EQ(tip.substr(tip.size() - 9), " : A :  1");
}

// Lines of the values, LF after each; "NA" for a missing one.
std::string Lines(const std::vector<const char*>& values) {
  std::string text;
  for (const char* v : values) text.append(v).append("\n");
  return text;
}

// Likert answers, 1 to 5, by how many gave each.
std::string Likert(const std::vector<int>& counts) {
  std::string text;
  for (std::size_t answer = 0; answer < counts.size(); ++answer) {
    for (int i = 0; i < counts[answer]; ++i) text += std::to_string(answer + 1) + "\n";
  }
  return text;
}

// R's airquality, Ozone in May (A) and in August (B), 31 days each, as a
// spreadsheet gives the column: "NA" for the 5 + 5 days missing.
const std::string kOzoneMay =
    Lines({"41", "36", "12", "18", "NA", "28", "23", "19",  "8",  "NA", "7",
           "16", "11", "14", "18", "14", "34", "6",  "30",  "11", "1",  "11",
           "4",  "32", "NA", "NA", "NA", "23", "45", "115", "37"});
const std::string kOzoneAugust =
    Lines({"39", "9",  "16",  "78", "35", "66", "122", "89", "110", "NA", "NA",
           "44", "28", "65",  "NA", "22", "59", "23",  "31", "44",  "21", "9",
           "NA", "45", "168", "73", "NA", "76", "118", "84", "85"});

// The verdict box: the verdict's own lines first, unchanged; below them the
// P value to report and what was not read as typed.
TEST(Presentation, VerdictBoxAddsWhatToReportBelowTheVerdict) {
  const struct {
    std::string a, b, shown;
  } cases[] = {
      // The typical run: the verdict's two lines, then the exact P.
      {Column(1, 20), Column(21, 40),
       "Standard Normal Deviate = -5.41\n This is significant at the P<=0.05\n"
       "Exact P < 0.0001, two-sided"},
      // Significant by the exact P, not by the deviate (not corrected for
      // ties).
      // R: library(coin); a <- rep(1:5, c(2, 4, 6, 5, 3)); b <- rep(1:5, c(6, 6, 4, 3, 1))
      //    pvalue(wilcox_test(c(a, b) ~ factor(rep(1:2, each = 20)), distribution = "exact"))
      //    0.04838145
      {Likert({2, 4, 6, 5, 3}), Likert({6, 6, 4, 3, 1}),
       "Standard Normal Deviate = -1.95\nExact P = 0.04838, two-sided, ties included"},
      // The "NA" lines are values of 0, ranked first, and the box says so.
      // R: a <- airquality$Ozone[airquality$Month == 5]; a[is.na(a)] <- 0 (b: month 8)
      //    pvalue(wilcox_test(c(a, b) ~ factor(rep(1:2, each = 31)), distribution = "exact"))
      //    0.002600749 (without the NA days, 26 + 26: 6.108735e-05)
      {kOzoneMay, kOzoneAugust,
       "Standard Normal Deviate = -2.96\n This is significant at the P<=0.05\n"
       "Exact P = 0.002601, two-sided, ties included\n"
       "10 lines are not numbers (NA) and were ranked as 0"},
      {"", Column(1, 3), "Consult a Statistical Table\nSample A is empty"},
      // A's three zeros against 1 and 2: one way in ten lies as far from
      // the mean. R: pvalue(wilcox_test(c(0, 0, 0, 1, 2) ~ factor(c(1, 1, 1, 2, 2)),
      //                                  distribution = "exact"))  0.1
      {"\n\nx\n", "1\n2,5\n",
       "Consult a Statistical Table\nExact P = 0.1000, two-sided, ties included\n"
       "3 lines are not numbers (blank, x) and were ranked as 0\n1 other value was not read as "
       "typed"},
      // B's one value ranks last of six: one chance in six.
      {"a\nb\nc\nd\n1\n", "2\n",
       "Consult a Statistical Table\nExact P = 0.1667, two-sided, ties included\n"
       "4 lines are not numbers (a, b, c, \u2026) and were ranked as 0"},
  };
  for (const auto& c : cases) {
    const mwu::TestResult result = mwu::ComputeTest(c.a, c.b);
    EXPECT_EQ(form::PresentationOf(result)[form::Index("Text10")].text, c.shown);
  }
}

// The sentence a screen reader says after COMPUTE: U and the verdict, the P
// value, which sample tends to be larger, an empty sample, and what was not
// read as typed: what the verdict box says.
TEST(Presentation, AnnouncementSaysTheOutcome) {
  const struct {
    std::string a, b, said;
  } cases[] = {
      // wilcox.test(extra ~ group, data = sleep)$statistic: W = 25.5
      {kSleepA, kSleepB,
       "U = 25.5. Consult a Statistical Table. Exact P = 0.06582, two-sided, ties included. A "
       "tends to be smaller than B."},
      // U = 0; z = (0 - 200) / sqrt(20 * 20 * 41 / 12) = -5.41
      {Column(1, 20), Column(21, 40),
       "U = 0. Standard Normal Deviate = -5.41, significant at P <= 0.05. Exact P < 0.0001, "
       "two-sided. A tends to be smaller than B."},
      // B is A with 0.5 added: U = 200, z = (200 - 210) / sqrt(20 * 21 * 42 / 12) = -0.26
      {Column(1, 20), Column(1, 20) + "0.5\r\n",
       "U = 200. Standard Normal Deviate = -0.26, not significant at P <= 0.05. Exact P = "
       "0.8061, two-sided, ties included. A tends to be larger than B."},
      {"", Column(1, 3), "U = 0. Consult a Statistical Table. Sample A is empty."},
      {"", "", "U = 0. Consult a Statistical Table. Samples A and B are empty."},
      // Read as 1, 2 and 3, 0: P(A > B) = 2 / 4.
      {"1,5\r\n2\r\n", "3\r\nx\r\n",
       "U = 2. Consult a Statistical Table. Exact P = 1.000, two-sided. Neither sample tends to be "
       "larger. 1 line is not a number (x) and was ranked as 0. 1 other value was not read as "
       "typed."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form::PresentationOf(mwu::ComputeTest(c.a, c.b)).announcement, c.said);
  }
}

// COMPUTE fills every result box as ShownResult words it, the lists with the
// result's entries, and leaves the captions and the sample boxes alone.
TEST(Presentation, ComputeSetsEveryResultControl) {
  const mwu::TestResult result = mwu::ComputeTest(kSleepA, kSleepB);
  const form::Presentation p = form::PresentationOf(result);
  for (const auto& [box, text] : form::ShownResult(result, form::FindingsOf(result)))
    EXPECT_EQ(p[box].text, text) << box;
  const form::Findings findings = form::FindingsOf(result);
  EXPECT_EQ(p[form::Index("Text9")].note, form::UNote(findings));
  EXPECT_EQ(p[form::Index("Text10")].note, form::VerdictNote(findings));
  EXPECT_EQ(p[form::Index("Text3")].note, "");
  EXPECT_EQ(p[form::Index("Text1")].text, "");
  EXPECT_EQ(p[form::Index("Label10")].text, "Mann-Whitney U =");
  EXPECT_EQ(p[form::Index("Command1")].text, "COMPUTE");
  EXPECT_EQ(p[form::Index("List1")].note, "Your sorted data");
  EXPECT_EQ(p.rows[0], result.combined);
  EXPECT_EQ(p.rows[1], result.ranksA);
  EXPECT_EQ(p.rows[2], result.ranksB);
  EXPECT_FALSE(p.keepRows);
  EXPECT_EQ(p.report, form::Report(findings));
}

}  // namespace
