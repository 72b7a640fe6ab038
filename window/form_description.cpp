#include "window/form_description.h"

#include <algorithm>
#include <cstdlib>

namespace mwu::form {

std::string WindowCaption() {
  return std::string("Mann-Whitney U Test on Unpaired Samples : mwu-calc ") + MWU_VERSION + " (" +
         MWU_YEAR + ")";
}

const Control& ControlNamed(std::string_view name) {
  const auto* it = std::find_if(kControls.begin(), kControls.end(),
                                [name](const Control& c) { return name == c.name; });
  if (it == kControls.end()) std::abort();
  return *it;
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

}  // namespace mwu::form
