/*
 * Tests kxicu::ErrorCode. A failure left at the end of its scope is logged once at ERROR with its
 * ICU name; success, warnings and cleared failures log nothing; assertSuccess on a failure is
 * fatal.
 */
#include "i18n/icu/errorcode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utypes.h>

#include "base/log_severity.h"
#include "base/testing/recording_log_sink.h"

namespace {

using base::testing::ScopedRecordingLogSink;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(ErrorCodeTest, AFailureLeftAtTheEndOfItsScopeIsLoggedOnce) {
  ScopedRecordingLogSink sink;
  {
    kxicu::ErrorCode error;
    error.set(U_ILLEGAL_ARGUMENT_ERROR);
  }
  const auto entries = sink.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].severity, base::ERROR);
  EXPECT_EQ(entries[0].text_message, "U_ILLEGAL_ARGUMENT_ERROR");
  // The full log text carries the kFile tag followed by a colon, as the death test's pattern also
  // expects.
  EXPECT_THAT(entries[0].text, HasSubstr("errorcode:"));
}

TEST(ErrorCodeTest, SuccessWarningsAndClearedFailuresLogNothing) {
  ScopedRecordingLogSink sink;
  { kxicu::ErrorCode untouched; }
  {
    kxicu::ErrorCode warning;
    warning.set(U_USING_DEFAULT_WARNING);
    EXPECT_TRUE(warning.isSuccess());
  }
  {
    kxicu::ErrorCode cleared;
    cleared.set(U_ILLEGAL_ARGUMENT_ERROR);
    // reset() hands back the failure and returns the holder to success, so the destructor finds
    // nothing to log.
    EXPECT_EQ(cleared.reset(), U_ILLEGAL_ARGUMENT_ERROR);
  }
  EXPECT_THAT(sink.texts(), IsEmpty());
}

TEST(ErrorCodeDeathTest, AssertSuccessOnAFailureIsFatal) {
  EXPECT_DEATH(
      {
        kxicu::ErrorCode error;
        error.set(U_MEMORY_ALLOCATION_ERROR);
        error.assertSuccess();
      },
      "errorcode:[0-9]+\\] U_MEMORY_ALLOCATION_ERROR");
}

TEST(ErrorCodeTest, AssertSuccessPassesOnWarnings) {
  kxicu::ErrorCode error;
  error.set(U_USING_FALLBACK_WARNING);
  // ICU counts a warning as success, so assertSuccess returns without reaching handleFailure.
  error.assertSuccess();
}

}  // namespace
