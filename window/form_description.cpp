#include "window/form_description.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mwu::form {

std::string WindowCaption() {
  return std::string("Mann-Whitney U Test on Unpaired Samples : mwu-calc ") + MWU_VERSION + " (" +
         MWU_YEAR + ")";
}

std::array<Shown, 8> ShownResult(const TestResult& result) {
  std::string verdict = result.verdict;
  // The verdict's CR LF is one line break.
  for (std::size_t at = verdict.find("\r\n"); at != std::string::npos;
       at = verdict.find("\r\n", at)) {
    verdict.erase(at, 1);
  }
  return {{{"Text3", FormatNumber(static_cast<double>(result.countA))},
           {"Text4", FormatNumber(static_cast<double>(result.countB))},
           {"Text5", FormatNumber(result.rankSumA)},
           {"Text6", FormatNumber(result.rankSumB)},
           {"Text7", FormatNumber(result.uA)},
           {"Text8", FormatNumber(result.uB)},
           {"Text9", result.uText},
           {"Text10", std::move(verdict)}}};
}

namespace {

// `p` to four significant digits, in plain decimals: 0.01189, 0.1111, 1.000.
std::string FourDigits(double p) {
  const int magnitude = p > 0 ? static_cast<int>(std::floor(std::log10(p))) : 0;
  const int decimals = std::max(3, 3 - magnitude);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), p, std::chars_format::fixed, decimals);
  return {text, end.ptr};
}

}  // namespace

std::string PValueText(const TestResult& result) {
  const std::optional<PValue> p = TwoSidedPValue(result);
  if (!p) return {};
  const std::string shown = p->value < 0.0001 ? "P < 0.0001" : "P = " + FourDigits(p->value);
  bool significant = p->value <= 0.05;
  std::string text;
  if (p->exact) {
    const RankRuns ranked = RankRunsOf(result.combined);
    const bool ties = std::any_of(ranked.runs.begin(), ranked.runs.end(),
                                  [](const TieRun& run) { return run.size > 1; });
    text = "Exact two-sided " + shown + (ties ? " (ties included)" : "");
  } else {
    // Samples of 20 or more: the verdict's own rule on the shown deviate.
    if (result.verdict.rfind("Standard Normal Deviate", 0) == 0) {
      significant = result.verdict.find("significant") != std::string::npos;
    }
    text = "Two-sided " + shown +
           " from the normal deviate (samples too large for the exact distribution)";
  }
  return text + (significant ? ": significant at P <= 0.05" : ": not significant at P <= 0.05");
}

}  // namespace mwu::form
