#ifndef MWU_WINDOW_FORM_DESCRIPTION_H
#define MWU_WINDOW_FORM_DESCRIPTION_H

// The calculator's window as data, for every toolkit: its caption, colour and
// size, each of its 26 controls with its place, caption and font, the focus
// order, and what COMPUTE shows in each box. A front-end turns this into its
// toolkit's controls and adds nothing of its own to it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/estimates.h"
#include "engine/exact_p.h"
#include "engine/u_test.h"
#include "window/display.h"

namespace mwu::form {

// Places are in twips, 1/1440 inch: 15 twips are one pixel at 96 dots per
// inch. Rounds down, as the window's places always have.
constexpr int TwipsToPixels(int twips, int dotsPerInch) { return twips * dotsPerInch / 1440; }

struct Place {
  int left, top, width, height;  // twips, within the client area
};

inline constexpr int kClientWidth = 12075;  // twips
inline constexpr int kClientHeight = 8310;  // twips

struct Colour {
  std::uint8_t red, green, blue;
};
inline constexpr Colour kBackground{255, 255, 0};  // the window and every label

enum class Kind {
  Label,
  SampleBox,   // multi-line input box with a vertical scroll bar
  ResultBox,   // one-line box for a number
  VerdictBox,  // multi-line box; a vertical scroll bar only while its text does not fit
  List,
  Button,
};

// A font by the faces to try in order (the last is a toolkit's generic
// family), its size in points and its weight. Faces not on the machine are
// skipped: "System" and "MS Sans Serif" are Windows faces; where a toolkit
// needs a face that scales ("System" and "MS Sans Serif" are bitmap fonts on
// Windows), "Microsoft Sans Serif" is MS Sans Serif's scalable twin, and
// Liberation Sans has Arial's metrics, close to both.
struct Font {
  std::array<const char*, 5> faces;
  double points;
  bool bold;
};

// The window's default: the layout was drawn around MS Sans Serif at 8 points.
inline constexpr Font kDefaultFont{
    {"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, 8, false};
inline constexpr Font kSystemFont{{"System", "Liberation Sans", "Arial", "sans-serif"}, 9.75, true};
inline constexpr Font kSansSerif13{
    {"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, 13.5, true};
inline constexpr Font kSansSerif12{
    {"MS Sans Serif", "Liberation Sans", "Arial", "sans-serif"}, 12, true};

struct Control {
  const char* name;
  Kind kind;
  // A label's or button's caption; for a list, its tooltip. UTF-8.
  const char* caption;
  Place place;
  const Font* font;  // the window's default when null
  // What a screen reader calls a box or list (the label that heads it).
  const char* accessibleName;
  bool wrap;  // a label's caption may wrap onto a second line
};

// The two blank-padded captions: their halves stand over the two controls
// beneath.
inline constexpr const char kLabel8[] = "Sample 'A' Ranks                       Sample 'B' Ranks";
inline constexpr const char kLabel9[] = "     U(A)                                          U(B)";
static_assert(sizeof(kLabel8) == 16 + 23 + 16 + 1 && sizeof(kLabel9) == 5 + 4 + 42 + 4 + 1);

// In creation order, which is also the order of painting.
inline constexpr std::array<Control, 26> kControls{{
    {"Label1", Kind::Label, "SAMPLE 'A' RESULTS", {720, 240, 1695, 375}, nullptr, "", true},
    {"Text1", Kind::SampleBox, "", {720, 1080, 1575, 3975}, &kSystemFont, "Sample A values", false},
    {"Label2", Kind::Label, "SAMPLE 'B' RESULTS", {2880, 240, 2055, 375}, nullptr, "", true},
    {"Text2",
     Kind::SampleBox,
     "",
     {2880, 1080, 1575, 3975},
     &kSystemFont,
     "Sample B values",
     false},
    {"Label3",
     Kind::Label,
     "Combined and Sorted 'A' and 'B' results",
     {5160, 240, 1935, 615},
     nullptr,
     "",
     true},
    {"List1",
     Kind::List,
     "Your sorted data",
     {5160, 1200, 1815, 3900},
     &kSystemFont,
     "Combined and Sorted 'A' and 'B' results",
     false},
    {"Command1", Kind::Button, "COMPUTE", {7680, 120, 1335, 615}, nullptr, "", false},
    {"Command2", Kind::Button, "EXIT", {9120, 120, 1335, 615}, nullptr, "", false},
    {"Label8", Kind::Label, kLabel8, {7680, 840, 3855, 255}, nullptr, "", false},
    {"List2", Kind::List, "", {7560, 1200, 1575, 3960}, nullptr, "Sample 'A' Ranks", false},
    {"List3", Kind::List, "", {9840, 1200, 1575, 3960}, nullptr, "Sample 'B' Ranks", false},
    {"Label4", Kind::Label, "Count of 'A'", {720, 5280, 1335, 255}, nullptr, "", true},
    {"Text3", Kind::ResultBox, "", {720, 5640, 1335, 375}, &kSystemFont, "Count of 'A'", false},
    {"Label5", Kind::Label, "Count of 'B'", {2880, 5280, 1095, 255}, nullptr, "", true},
    {"Text4", Kind::ResultBox, "", {2880, 5640, 1335, 405}, &kSystemFont, "Count of 'B'", false},
    {"Label6", Kind::Label, "Rank Sum A", {7560, 5280, 1335, 255}, nullptr, "", true},
    {"Text5", Kind::ResultBox, "", {7560, 5640, 975, 375}, nullptr, "Rank Sum A", false},
    {"Label7", Kind::Label, "Rank Sum B", {9840, 5280, 1335, 255}, nullptr, "", true},
    {"Text6", Kind::ResultBox, "", {9840, 5640, 975, 405}, nullptr, "Rank Sum B", false},
    {"Label9", Kind::Label, kLabel9, {7560, 6240, 3735, 255}, nullptr, "", false},
    {"Text7", Kind::ResultBox, "", {7560, 6480, 975, 375}, nullptr, "U(A)", false},
    {"Text8", Kind::ResultBox, "", {9840, 6480, 975, 375}, nullptr, "U(B)", false},
    {"Label10", Kind::Label, "Mann-Whitney U =", {720, 6240, 2775, 495}, &kSansSerif13, "", true},
    {"Text9", Kind::ResultBox, "", {3720, 6240, 1575, 495}, &kSansSerif13, "Mann-Whitney U", false},
    {"Label11", Kind::Label, "Significance :", {720, 6960, 1935, 375}, &kSansSerif12, "", true},
    {"Text10", Kind::VerdictBox, "", {2880, 6960, 5775, 735}, &kSansSerif12, "Significance", false},
}};

// The order in which Tab visits the controls; the first has the focus when
// the window opens.
inline constexpr std::array<const char*, 15> kFocusOrder{
    "Text1", "List1", "Command1", "Command2", "Text2", "Text3", "Text4", "List2",
    "Text5", "Text6", "List3",    "Text7",    "Text8", "Text9", "Text10"};

// How every derived figure reads (tooltips, descriptions, the report), so
// that the same figure reads the same everywhere: a value as FormatNumber
// writes it, without its sign blank and with a zero before a leading point
// (at most 15 significant digits, trailing zeros dropped: -4.45, 0.25,
// -0.1, 5000000, 1E+15); an undefined one (NaN) as "-".
std::string Figure(double value);
// A P value to four significant digits (0.01189, 0.1000), "< 0.0001" and
// "> 0.9999" at the ends, "1.000" for exactly 1.
std::string PFigure(double p);

// The window's title: what it is, and who made which version when.
std::string WindowCaption();

struct Findings;

// What COMPUTE shows in each result box, by control name, in the order the
// boxes are filled; lines are separated by LF. The verdict box shows the
// verdict, then the lines of VerdictLines. The three lists show the
// result's `combined`, `ranksA` and `ranksB` entry for entry.
struct Shown {
  const char* box;
  std::string text;
};
std::array<Shown, 8> ShownResult(const TestResult& result, const Findings& findings);

// Values that were not read as the user typed them (see CheckReading).

// What a list row says of a value text that was not read as typed, beginning
// "Read as" and the number as FormatNumber writes it without its sign blank:
// "Read as 1: \",5\" after the number was not read", "Read as 0: the line is
// empty". Empty for a value read as typed.
std::string ReadingNote(std::string_view valueText);

// The value text of a list entry: the entry without its tag and rank.
std::string_view EntryValue(std::string_view entry);

// The colour that marks such a row (its value text and a bar in its margin),
// readable on `background`: a dark orange on a light list, a light one on a
// dark list.
Colour MisreadColour(Colour background);

// The values of the two samples that were not read as typed, as the test's
// one reading of the texts found them.
struct UnreadValues {
  long long countA = 0;
  long long countB = 0;
  bool emptyA = true;  // no line holds anything but blanks and tabs
  bool emptyB = true;
  // "3 values not read as typed: sample A line 4 (\"1,5\", read as 1), ...",
  // the first few with 1-based line numbers; empty when there are none.
  std::string summary;
  // Of those, the lines that hold no number and were ranked as 0, and how
  // they read: "NA, blank" (the first few different ones).
  long long noNumber = 0;
  std::string noNumberKinds;
};
UnreadValues FindUnreadValues(const TestResult& result);

// What copying list rows puts on the clipboard: the entries of the rows in
// `ranges` (first and last row of each, in any order, overlaps allowed), each
// once, in list order, separated by `lineBreak`. One pass, one allocation.
using RowRange = std::pair<std::size_t, std::size_t>;
std::string JoinedRows(const EntryList& entries, std::vector<RowRange> ranges,
                       std::string_view lineBreak);
// The same rows as an HTML table of three columns, the value as typed, the
// sample ("A" or "B") and the rank, under a heading row: what a spreadsheet
// or word processor takes as columns. Empty for more than kMostTableRows
// rows: more than a spreadsheet holds, and a table a word processor takes
// minutes to lay out; the text alone goes to the clipboard.
inline constexpr std::size_t kMostTableRows = 100'000;
std::string RowsTable(const EntryList& entries, std::vector<RowRange> ranges);

// Everything a computed test reports beyond its boxes' figures, found once
// when COMPUTE is pressed: the medians, the P values, the Hodges-Lehmann
// shift with its interval, the effect sizes and the values not read as
// typed; all from the numbers the test read, none from its texts.
struct Findings {
  long long countA = 0, countB = 0;
  double rankSumA = 0, rankSumB = 0, uA = 0, uB = 0, u = 0;
  std::optional<double> medianA, medianB;
  std::string deviate;              // as the verdict shows it; empty when it shows none
  bool verdictSignificant = false;  // the verdict says "significant"
  bool ties = false;                // two or more values share a rank
  std::optional<PValue> twoSided;
  std::optional<OneSidedP> oneSided;
  std::optional<ShiftEstimate> shift;
  std::optional<EffectSizes> effects;
  UnreadValues unread;
};
Findings FindingsOf(const TestResult& result);

// The verdict box's tooltip and accessible description, one statement a line:
// - the two-sided P value, exact where it can be counted ("Exact two-sided
//   P = 0.01189 (ties included): significant at P <= 0.05"), otherwise from
//   the normal approximation corrected for continuity (and ties), and
//   whether it is significant; four significant digits, "P < 0.0001" below
//   that; in its place "Sample A is empty" (B, both) when a sample holds no
//   value;
// - the one-sided P values ("One-sided P, A smaller = 0.005945; A larger =
//   0.9970");
// - when the P value and the verdict's deviate disagree on significance,
//   which of them says what and why;
// - the summary of values not read as typed.
std::string VerdictNote(const Findings& findings);

// What the verdict box says below the verdict, a line each, for a
// researcher to report:
// - the two-sided P value, "Exact P = 0.03100, two-sided, ties included",
//   "P = 0.2171, two-sided, normal approximation, corrected for ties and
//   continuity" where the distribution was too large to count; in its
//   place "Sample A is empty" (B, both) when a sample holds no value;
// - how many lines hold no number and were ranked as 0: "10 lines are not
//   numbers (NA, blank) and were ranked as 0";
// - how many other values were not read as typed: "2 other values were not
//   read as typed".
std::vector<std::string> VerdictLines(const Findings& findings);

// The confidence a shift's interval reaches, as its label says it: "95%"
// wherever it reaches 95 % (the normal approximation's nominal level
// included), otherwise the whole percent it reaches at least ("90%" for
// samples of 3 and 3); empty where that is less than half: too few values
// for an interval.
std::string IntervalLevel(const ShiftEstimate& shift);
// The interval with its level, "95% CI -24 to -16" or "90% CI -5.3 to -.5",
// or "no confidence interval (too few values)".
std::string IntervalText(const ShiftEstimate& shift);

// Which sample tends to be larger, from P(A > B) (ties counted half): "A
// tends to be smaller than B" below 1/2, "A tends to be larger than B"
// above, "Neither sample tends to be larger" at 1/2.
std::string Direction(const EffectSizes& effects);

// The U box's tooltip and accessible description: the direction, the effect
// sizes and the shift, "A tends to be smaller than B: P(A > B) = 0.000;
// rank-biserial r = -1.000; shift A - B (Hodges-Lehmann) = -20, 95% CI -24
// to -16 (exact)". Empty when a sample is empty.
std::string UNote(const Findings& findings);

// The whole result as a report to copy: rows of cells, the first cell of
// each row its name ("Count", "Median", "Two-sided P", ...), sample A's and
// B's figures or a figure and its method ("exact", "exact, ties included",
// "normal approximation, corrected for continuity" (and ties) for a P value,
// "normal approximation" for the interval). Numbers as Figure writes them; the deviate as the
// window shows it, or "-" for samples of fewer than 20; P values as PFigure
// writes them; the correlation and the probability to three decimals; "-"
// where a figure does not exist (an empty sample).
using ReportRows = std::vector<std::vector<std::string>>;
ReportRows Report(const Findings& findings);
// The report as plain text, one row per line (LF), cells separated by tabs:
// it pastes into a spreadsheet as a table.
std::string ReportText(const ReportRows& rows);
// `text` appended to HTML or XML, with the characters markup gives a meaning
// written as references.
void AppendEscaped(std::string& markup, std::string_view text);

// The report as an HTML table, for word processors.
std::string ReportHtml(const ReportRows& rows);

// What the verdict box says when a step could not get the memory it needed.
// Nothing was changed by the step: the sample boxes hold what they held.
enum class FailedStep { Paste, Edit, Compute };
// `sample` is 'A' or 'B' (for a paste or an edit); `count` the lines pasted
// (below 0 when not known) or the values computed with. A 32-bit program adds that the 64-bit one
// can take more.
std::string OutOfMemoryText(FailedStep step, char sample, long long count);

// Whether a step that ran out of memory takes the shown results with it:
// only COMPUTE does, whose new results could not be made. A failed paste or
// edit changed nothing, so the results stay.
bool FailureClearsResults(FailedStep step);
// What the verdict box says after a paste or edit that ran out of memory:
// the message, then, after an empty line, the verdict shown before it (if
// any), so that nothing shown is lost. Lines are separated by LF.
std::string VerdictAfterFailure(std::string_view message, std::string_view verdict);

// `n` with a comma between groups of three digits: 20,000,000.
std::string WithThousands(long long n);

}  // namespace mwu::form

#endif  // MWU_WINDOW_FORM_DESCRIPTION_H
