#include "window/failures.h"

#include "window/figures.h"

namespace mwu::form {

std::string OutOfMemoryText(FailedStep step, char sample, long long count) {
  const std::string box = std::string("sample ") + sample;
  std::string text;
  switch (step) {
    case FailedStep::Paste:
      // A paste whose size is not known (count < 0) is named without it.
      text =
          "Not enough memory to paste " +
          (count < 0 ? std::string() : WithThousands(count) + (count == 1 ? " line " : " lines ")) +
          "into " + box + ". The box holds what it held before.";
      break;
    case FailedStep::Edit:
      text = "Not enough memory for this edit of " + box + ". The box holds what it held before.";
      break;
    case FailedStep::Compute:
      text = "Not enough memory to compute with " + WithThousands(count) +
             (count == 1 ? " value" : " values") + ". The sample boxes hold what they held before.";
      break;
  }
  if constexpr (sizeof(void*) == 4) text += " The 64-bit program can take more.";
  return text;
}

bool FailureClearsResults(FailedStep step) { return step == FailedStep::Compute; }

std::string VerdictAfterFailure(std::string_view message, std::string_view verdict) {
  std::string text(message);
  if (!verdict.empty()) text.append("\n\n").append(verdict);
  return text;
}

}  // namespace mwu::form
