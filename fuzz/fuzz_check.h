#ifndef MWU_FUZZ_FUZZ_CHECK_H
#define MWU_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer with a message when an invariant fails.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

#endif  // MWU_FUZZ_FUZZ_CHECK_H
