#ifndef MWU_WINDOW_FAILURES_H
#define MWU_WINDOW_FAILURES_H

// What the verdict box says when a step could not get the memory it needed.
// Nothing was changed by the step: the sample boxes hold what they held.

#include <string>
#include <string_view>

namespace mwu::form {

// A paste of `pastedLines` lines (below 0 when not known) or, for 0,
// another edit of sample box `sample` ('A' or 'B').
std::string EditOutOfMemoryText(char sample, long long pastedLines);
// COMPUTE with `values` values.
std::string ComputeOutOfMemoryText(long long values);

// What the verdict box says after a paste or edit that ran out of memory:
// the message, then, after an empty line, the verdict shown before it (if
// any), so that nothing shown is lost. Lines are separated by LF.
std::string VerdictAfterFailure(std::string_view message, std::string_view verdict);

}  // namespace mwu::form

#endif  // MWU_WINDOW_FAILURES_H
