#ifndef PELKO_I18N_ICU_ERRORCODE_H_
#define PELKO_I18N_ICU_ERRORCODE_H_

#include <unicode/errorcode.h>

namespace kxicu {

// An ICU status holder that reports a failure nobody dealt with:
//
//   kxicu::ErrorCode error;
//   iterator.next(error);
//   ...  // leaving the scope with a failure logs its ICU name at ERROR
//
// Warnings count as success. A caller that expects a failure clears it with
// `reset()`. `assertSuccess()` on a failure is fatal.
class ErrorCode : public icu::ErrorCode {
 public:
  ErrorCode() = default;
  ErrorCode(const ErrorCode&) = delete;
  ErrorCode& operator=(const ErrorCode&) = delete;
  ~ErrorCode() override;

 protected:
  void handleFailure() const override;
};

}  // namespace kxicu

#endif  // PELKO_I18N_ICU_ERRORCODE_H_
