/*
 * Words the verdict-box messages for a paste, edit or COMPUTE that ran short of memory, and puts
 * such a message above the verdict already shown.
 */
#include "window/failures.h"

#include "window/figures.h"

namespace mwu::form {

std::string EditOutOfMemoryText(char sample, long long pastedLines) {
  const std::string box = std::string("sample ") + sample;
  if (pastedLines == 0) {
    return "Not enough memory for this edit of " + box + ". The box holds what it held before.";
  }
  // A paste whose size is not known is named without it.
  std::string text = "Not enough memory to paste ";
  // A negative count is left out, so -1 gives "Not enough memory to paste into sample A. …"; 1
  // gives "paste 1 line into" and 2000 gives "2,000 lines".
  if (pastedLines > 0) {
    text.append(WithThousands(pastedLines)).append(pastedLines == 1 ? " line " : " lines ");
  }
  return text.append("into ").append(box).append(". The box holds what it held before.");
}

std::string ComputeOutOfMemoryText(long long values) {
  std::string text = "Not enough memory to compute with ";
  return text.append(WithThousands(values))
      .append(values == 1 ? " value" : " values")
      .append(". The sample boxes hold what they held before.");
}

std::string VerdictAfterFailure(std::string_view message, std::string_view verdict) {
  std::string text(message);
  // An empty verdict leaves the message alone, with no trailing blank line.
  if (!verdict.empty()) text.append("\n\n").append(verdict);
  return text;
}

}  // namespace mwu::form
