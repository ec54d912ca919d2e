#ifndef PELKO_FUZZ_FUZZ_CHECK_H_
#define PELKO_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Stops the fuzz target when a property of the code under test fails, naming
// the property; the fuzzer keeps the input that broke it.
#define PELKO_FUZZ_CHECK(condition)                                            \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                                \
      std::abort();                                                            \
    }                                                                          \
  } while (false)

#endif  // PELKO_FUZZ_FUZZ_CHECK_H_
