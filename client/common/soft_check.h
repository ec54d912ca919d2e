#ifndef PELKO_CLIENT_COMMON_SOFT_CHECK_H_
#define PELKO_CLIENT_COMMON_SOFT_CHECK_H_

// The internal check of the push layer. It never stops the operation:
//
//   PELKO_SOFT_CHECK(metrics_delegate_, state_ == State::kConnected,
//                    check_ids::wtp::kOnConnectDrainWhileConnected);
//
// evaluates the condition once; when it fails, it reports the identifier to
// the metrics delegate (a pointer, never null), logs "Assertion failed: "
// and the condition as written at ERROR from the check's own site (when its
// file's level admits it), breaks into the debugger only when the delegate
// asks for it, and goes on as if the condition had held. Whatever the
// delegate throws leaves the check.

#include "absl/base/optimization.h"
#include "client/base/logging.h"
#include "client/common/metrics_delegate.h"

namespace pelko::internal {

// The last step of a failed check.
void BreakOnAssertionIfAsked(const MetricsDelegate& metrics_delegate);

}  // namespace pelko::internal

#define PELKO_SOFT_CHECK(metrics_delegate, condition, check_id)                \
  PELKO_INTERNAL_SOFT_CHECK(__FILE__, metrics_delegate, condition, #condition, \
                            check_id)

// As PELKO_SOFT_CHECK, for code split out of a source file whose lines keep
// that file's name and level: the "Assertion failed: " line is logged as
// PELKO_LOG_IN_FILE(file_path, ERROR) logs it.
#define PELKO_SOFT_CHECK_IN_FILE(file_path, metrics_delegate, condition, \
                                 check_id)                               \
  PELKO_INTERNAL_SOFT_CHECK(file_path, metrics_delegate, condition,      \
                            #condition, check_id)

// The condition's text comes stringified from the public macro, before any
// macro inside it is expanded.
#define PELKO_INTERNAL_SOFT_CHECK(file_path, metrics_delegate, condition,   \
                                  condition_text, check_id)                 \
  do {                                                                      \
    if (ABSL_PREDICT_FALSE(!(condition))) {                                 \
      ::pelko::MetricsDelegate& pelko_check_delegate = *(metrics_delegate); \
      pelko_check_delegate.RecordAssertionId(check_id);                     \
      PELKO_LOG_IN_FILE(file_path, ERROR)                                   \
          << "Assertion failed: " condition_text;                           \
      ::pelko::internal::BreakOnAssertionIfAsked(pelko_check_delegate);     \
    }                                                                       \
  } while (false)

#endif  // PELKO_CLIENT_COMMON_SOFT_CHECK_H_
