#ifndef MWU_WINDOW_FAILURES_H
#define MWU_WINDOW_FAILURES_H

// What the window says and keeps when a step could not get the memory it
// needed.

#include <string>
#include <string_view>

namespace mwu::form {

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

}  // namespace mwu::form

#endif  // MWU_WINDOW_FAILURES_H
