#ifndef PELKO_FUZZ_SINGLE_OUTCOME_H_
#define PELKO_FUZZ_SINGLE_OUTCOME_H_

#include "fuzz/fuzz_check.h"
#include "fuzz/http_exchange.h"

namespace pelko::fuzzing {

// For targets whose callback must run exactly once per reply, whatever the
// reply: `run(exchange, in_chunks)` reports `exchange` and returns each
// outcome the callback was given. Runs it with the body whole, then in its
// chunks; checks that there is one outcome and that the chunks change
// nothing; returns that outcome for the target's own checks.
template <typename Run>
auto SingleOutcomeWholeOrInChunks(const HttpExchange& exchange, Run run) {
  const auto whole = run(exchange, false);
  PELKO_FUZZ_CHECK(whole.size() == 1);
  PELKO_FUZZ_CHECK(run(exchange, true) == whole);
  return whole.front();
}

}  // namespace pelko::fuzzing

#endif  // PELKO_FUZZ_SINGLE_OUTCOME_H_
