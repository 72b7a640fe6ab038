#ifndef MWU_WINDOW_FINDINGS_H
#define MWU_WINDOW_FINDINGS_H

// What a computed test reports beyond its boxes' own figures (the P values,
// the medians, the shift, the effect sizes, what was not read as typed),
// and how the boxes and their notes word it.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/estimates.h"
#include "engine/exact_p.h"
#include "engine/u_test.h"
#include "window/form_description.h"
#include "window/reading_notes.h"

namespace mwu::form {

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

// How a P value was found, as the report's method column says it: "exact",
// "exact, ties included", "normal approximation, corrected for continuity"
// (and ties).
std::string PMethod(bool exact, bool ties);

// What COMPUTE shows in each result box, by control, in the order the
// boxes are filled; lines are separated by LF. The verdict box shows the
// verdict, then the lines of VerdictLines. The three lists show the
// result's `combined`, `ranksA` and `ranksB` entry for entry.
struct Shown {
  std::size_t box;  // its place in kControls
  std::string text;
};
std::array<Shown, 8> ShownResult(const TestResult& result, const Findings& findings);

}  // namespace mwu::form

#endif  // MWU_WINDOW_FINDINGS_H
