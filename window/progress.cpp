/*
 * Words the status lines a front-end shows while COMPUTE runs and after the user stops it. The
 * value count is written with thousands separators, and "value" is singular only for exactly one.
 */
#include "window/progress.h"

#include <cstdio>

#include "window/figures.h"

namespace mwu::form {

namespace {
std::string Values(long long values) {
  return WithThousands(values).append(values == 1 ? " value" : " values");
}
}  // namespace

std::string ComputingText(long long values, double seconds) {
  char elapsed[32];
  // A negative elapsed time prints as 0.0. For example, 2.34 seconds gives "2.3 s".
  std::snprintf(elapsed, sizeof elapsed, "%.1f s", seconds < 0 ? 0.0 : seconds);
  std::string text = "Computing with ";
  return text.append(Values(values)).append(" (").append(elapsed).append("). Escape stops it.");
}

std::string CancelledText(long long values, bool hadResults) {
  std::string text = "COMPUTE with ";
  text.append(Values(values)).append(" was stopped.");
  return text.append(hadResults ? " The results shown are those of the COMPUTE before."
                                : " There are no results.");
}

}  // namespace mwu::form
