/*
 * Gathers a computed TestResult into Findings once, then words it for the verdict box's lines and
 * tooltip, the U box's tooltip and the report's method column. FindingsOf copies the engine's
 * counts, sums, P values and shift, and derives the medians, effect sizes and unread-value notes.
 * VerdictNote, VerdictLines and UNote then read only Findings. ShownResult maps the result's
 * figures onto the result boxes by their compile-time index in kControls, and appends VerdictLines
 * to the verdict.
 */
#include "window/findings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "window/figures.h"

namespace mwu::form {

namespace {

// A P value after its name: " < 0.0001", " > 0.9999" or " = 0.01189".
std::string PTold(double p) {
  const std::string figure = PFigure(p);
  // PFigure's bounds already begin with '<' or '>', so they take only a space: " < 0.0001", but "
  // = 0.01189".
  return (figure[0] == '<' || figure[0] == '>' ? " " : " = ") + figure;
}

}  // namespace

Findings FindingsOf(const TestResult& result) {
  Findings f;
  f.countA = result.countA;
  f.countB = result.countB;
  f.rankSumA = result.rankSumA;
  f.rankSumB = result.rankSumB;
  f.uA = result.uA;
  f.uB = result.uB;
  // U is the smaller of the two: uA 3 and uB 6 give 3.
  f.u = std::min(result.uA, result.uB);
  // Without a deviate the string stays empty, which Disagreement reads as a verdict that shows
  // none.
  if (result.deviate) {
    f.deviate = Figure(*result.deviate);
    f.verdictSignificant = IsSignificant(*result.deviate);
  }
  const TestPValues& p = result.pValues;
  f.twoSided = p.twoSided;
  f.oneSided = p.oneSided;
  f.ties = p.ties;
  f.effects = EffectSizesOf(result);
  f.unread = FindUnreadValues(result);
  f.medianA = Median(result.sortedA);
  f.medianB = Median(result.sortedB);
  f.shift = result.shift;
  return f;
}

// How a P value was found, as the report's method column says it.
std::string PMethod(bool exact, bool ties) {
  if (exact) return ties ? "exact, ties included" : "exact";
  return ties ? "normal approximation, corrected for ties and continuity"
              : "normal approximation, corrected for continuity";
}

namespace {

std::string PValueLine(const Findings& f) {
  // Callers only reach this with twoSided set.
  const PValue& p = *f.twoSided;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (bug 105329) on a
  // literal added to a temporary string.
  std::string text = p.exact ? "Exact two-sided P" : "Two-sided P";
  text += PTold(p.value);
  if (p.exact) {
    text += f.ties ? " (ties included)" : "";
  } else {
    text.append(" from the ")
        .append(PMethod(false, f.ties))
        .append(" (samples too large to count the exact distribution)");
  }
  // The bound is inclusive: a P of exactly 0.05 is significant, as it also is in Disagreement.
  text += p.value <= 0.05 ? ": significant at P <= 0.05" : ": not significant at P <= 0.05";
  return text;
}

std::string OneSidedLine(const OneSidedP& p) {
  return "One-sided P, A smaller" + PTold(p.smaller) + "; A larger" + PTold(p.larger) +
         (p.exact ? "" : " (normal approximation)");
}

// Said when the P value and the verdict, which rests on the normal deviate
// of samples of 20 or more, disagree on significance; empty when they agree.
std::string Disagreement(const Findings& f) {
  // With no deviate there is no verdict significance to compare, so nothing is said.
  if (!f.twoSided || f.deviate.empty()) return {};
  const bool significant = f.twoSided->value <= 0.05;
  if (significant == f.verdictSignificant) return {};
  const bool exact = f.twoSided->exact;
  std::string why;
  if (exact) {
    why = f.ties ? "the standard normal deviate is not corrected for ties"
                 : "the standard normal deviate only approximates the exact distribution";
  } else {
    why = std::string("the standard normal deviate is rounded and not corrected for ") +
          (f.ties ? "ties or continuity" : "continuity");
  }
  const std::string name = exact ? "exact P" : "corrected P";
  std::string text = "The ";
  text.append(name).append(" is ").append(significant ? "" : "not ");
  text.append("significant where the verdict, from the deviate, is")
      .append(significant ? " not" : "")
      .append(": ")
      .append(why)
      .append(", so the ")
      .append(name)
      .append(" is the one to report.");
  return text;
}

}  // namespace

std::string VerdictNote(const Findings& f) {
  std::vector<std::string> lines;
  // Emptiness here comes from the reading notes; VerdictLines tests countA and countB instead.
  if (f.unread.emptyA && f.unread.emptyB) {
    lines.emplace_back("Samples A and B are empty");
  } else if (f.unread.emptyA || f.unread.emptyB) {
    lines.emplace_back(f.unread.emptyA ? "Sample A is empty" : "Sample B is empty");
  } else if (f.twoSided) {
    lines.push_back(PValueLine(f));
    if (f.oneSided) lines.push_back(OneSidedLine(*f.oneSided));
    if (std::string why = Disagreement(f); !why.empty()) lines.push_back(std::move(why));
  }
  if (!f.unread.summary.empty()) lines.push_back(f.unread.summary);
  std::string note;
  // Lines are joined with LF, with none before the first line or after the last.
  for (const std::string& line : lines) note += (note.empty() ? "" : "\n") + line;
  return note;
}

std::vector<std::string> VerdictLines(const Findings& f) {
  std::vector<std::string> lines;
  // A sample of blank lines holds values, zeros: the line below says so.
  if (f.countA == 0 && f.countB == 0) {
    lines.emplace_back("Samples A and B are empty");
  } else if (f.countA == 0 || f.countB == 0) {
    lines.emplace_back(f.countA == 0 ? "Sample A is empty" : "Sample B is empty");
  } else if (f.twoSided) {
    const PValue& p = *f.twoSided;
    std::string line = p.exact ? "Exact P" : "P";
    line.append(PTold(p.value)).append(", two-sided");
    if (p.exact) {
      line += f.ties ? ", ties included" : "";
    } else {
      line.append(", ").append(PMethod(false, f.ties));
    }
    lines.push_back(std::move(line));
  }
  const long long none = f.unread.noNumber;
  if (none > 0) {
    std::string line = WithThousands(none);
    line.append(none == 1 ? " line is not a number (" : " lines are not numbers (")
        .append(f.unread.noNumberKinds)
        .append(none == 1 ? ") and was ranked as 0" : ") and were ranked as 0");
    lines.push_back(std::move(line));
  }
  // Others exclude the no-number lines: 5 unread with 3 not numbers gives "2 other values were not
  // read as typed". With no such lines, the word "other" is dropped.
  if (const long long others = f.unread.countA + f.unread.countB - none; others > 0) {
    std::string line = WithThousands(others);
    line.append(none > 0 ? " other" : "")
        .append(others == 1 ? " value was" : " values were")
        .append(" not read as typed");
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string IntervalLevel(const ShiftEstimate& shift) {
  // Any level of 0.95 or more, the nominal normal-approximation level included, reads "95%"; 0.9
  // reads "90%", and 0.49 reads empty.
  if (shift.level >= 0.95) return "95%";
  if (shift.level < 0.5) return {};
  // The whole percent it reaches at least; a hair above, so that 0.9 held
  // as 0.8999... is still 90.
  return std::to_string(static_cast<int>(std::floor(shift.level * 100 + 1e-9))) + "%";
}

std::string IntervalText(const ShiftEstimate& shift) {
  const std::string level = IntervalLevel(shift);
  if (level.empty()) return "no confidence interval (too few values)";
  return level + " CI " + Figure(shift.lower) + " to " + Figure(shift.upper);
}

std::string Direction(const EffectSizes& effects) {
  const double p = effects.probabilityAGreater;
  if (p < 0.5) return "A tends to be smaller than B";
  if (p > 0.5) return "A tends to be larger than B";
  return "Neither sample tends to be larger";
}

std::string UNote(const Findings& f) {
  // With no effect sizes there is no note, and the box's tooltip stays empty.
  if (!f.effects) return {};
  std::string note = Direction(*f.effects) +
                     ": P(A > B) = " + ThreeDecimals(f.effects->probabilityAGreater) +
                     "; rank-biserial r = " + ThreeDecimals(f.effects->rankBiserial);
  if (f.shift) {
    note += "; shift A - B (Hodges-Lehmann) = " + Figure(f.shift->shift) + ", " +
            IntervalText(*f.shift);
    // The exact or approximation tag follows only an interval that has a level.
    if (!IntervalLevel(*f.shift).empty()) {
      note += f.shift->exact ? " (exact)" : " (normal approximation)";
    }
  }
  return note;
}

std::array<Shown, 8> ShownResult(const TestResult& result, const Findings& findings) {
  std::string verdict = result.verdict;
  // The verdict's CR LF is one line break.
  for (std::size_t at = verdict.find("\r\n"); at != std::string::npos;
       at = verdict.find("\r\n", at)) {
    verdict.erase(at, 1);
  }
  // Below the verdict (whose line break may end it), the lines to report.
  for (const std::string& line : VerdictLines(findings)) {
    // One LF separates the verdict from each added line; a verdict that already ends in LF gets no
    // second one.
    if (verdict.back() != '\n') verdict += '\n';
    verdict += line;
  }
  // Index is consteval, so a box name missing from kControls stops the build. The entries follow
  // the order in which the boxes are filled.
  return {{{Index("Text3"), FormatNumber(static_cast<double>(result.countA))},
           {Index("Text4"), FormatNumber(static_cast<double>(result.countB))},
           {Index("Text5"), FormatNumber(result.rankSumA)},
           {Index("Text6"), FormatNumber(result.rankSumB)},
           {Index("Text7"), FormatNumber(result.uA)},
           {Index("Text8"), FormatNumber(result.uB)},
           {Index("Text9"), result.uText},
           {Index("Text10"), std::move(verdict)}}};
}

}  // namespace mwu::form
