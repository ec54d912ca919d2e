/*
 * Logs ICU failures under the kFile tag: at ERROR when a failure outlives its holder, and at FATAL
 * when assertSuccess meets one.
 */
#include "i18n/icu/errorcode.h"

#include "base/logging.h"

namespace kxicu {
namespace {

constexpr char kFile[] = "i18n/icu/errorcode";

}  // namespace

ErrorCode::~ErrorCode() {
  if (isFailure()) BASE_LOG(kFile, ERROR) << errorName();
}

void ErrorCode::handleFailure() const { BASE_LOG(kFile, FATAL) << errorName(); }

}  // namespace kxicu
