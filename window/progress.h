#ifndef MWU_WINDOW_PROGRESS_H
#define MWU_WINDOW_PROGRESS_H

// What a front-end that computes while the window stays in use (the
// browser's, whose COMPUTE runs beside the page) says as a COMPUTE runs and
// when the user stops it.

#include <string>

namespace mwu::form {

// The line shown while COMPUTE with `values` values has run for `seconds`.
std::string ComputingText(long long values, double seconds);
// The line shown after the user stopped that COMPUTE: the results shown are
// still those of the COMPUTE before (`hadResults`), or there are none.
std::string CancelledText(long long values, bool hadResults);

}  // namespace mwu::form

#endif  // MWU_WINDOW_PROGRESS_H
