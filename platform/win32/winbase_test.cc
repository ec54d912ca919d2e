/*
 * Checks the emulated FormatMessage against Windows' system texts and error codes, and checks that
 * every error code the layer sets has a text that ends in a line break. FormatMessageW and
 * FormatMessageA are called with system lookup and inserts ignored, failures are read back through
 * GetLastError, and SystemMessageText is read directly.
 */
#include "platform/win32/winbase.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/system_messages.h"
#include "platform/win32/winerror.h"

namespace {

// System lookup with inserts ignored; the case that leaves out the second flag tests how a text
// with inserts to fill is refused.
constexpr DWORD kFromSystem =
    FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
constexpr DWORD kEnglishUnitedStates = 0x409;

TEST(FormatMessageTest, WritesTheEnglishTextWithItsLineBreak) {
  char16_t wide[4096] = {};
  // The result counts the characters written without the terminating NUL, which both checks below
  // rely on: the text is taken as `length` characters, and the NUL is looked for just past it.
  const DWORD length =
      FormatMessageW(kFromSystem, nullptr, ERROR_FILE_NOT_FOUND,
                     kEnglishUnitedStates, wide, 4096, nullptr);
  EXPECT_EQ(std::u16string(wide, length),
            u"The system cannot find the file specified.\r\n");
  EXPECT_EQ(wide[length], u'\0');

  char narrow[4096];
  // Language 0 takes the default; 19 is the 17 characters of "Access is denied." plus the 2 of the
  // line break.
  EXPECT_EQ(FormatMessageA(kFromSystem, nullptr, ERROR_ACCESS_DENIED, 0, narrow,
                           sizeof(narrow), nullptr),
            19u);
  EXPECT_STREQ(narrow, "Access is denied.\r\n");
}

TEST(FormatMessageTest, FailsWithTheWindowsCodes) {
  char16_t wide[8];
  const struct {
    const char* what;
    DWORD flags;
    DWORD code;
    DWORD language;
    // Each case uses 8 characters. Only the small-buffer case fails on that size, since the
    // file-not-found text is 44 characters plus its NUL; the other cases fail for their own
    // reasons.
    DWORD size;
    DWORD error;
  } cases[] = {
      {"no text", kFromSystem, 1450, 0, 8, ERROR_MR_MID_NOT_FOUND},
      {"language", kFromSystem, ERROR_FILE_NOT_FOUND, 0x407, 8,
       ERROR_RESOURCE_LANG_NOT_FOUND},
      {"small buffer", kFromSystem, ERROR_FILE_NOT_FOUND, 0, 8,
       ERROR_INSUFFICIENT_BUFFER},
      {"allocate", kFromSystem | FORMAT_MESSAGE_ALLOCATE_BUFFER,
       ERROR_FILE_NOT_FOUND, 0, 8, ERROR_INVALID_PARAMETER},
      {"inserts to fill", FORMAT_MESSAGE_FROM_SYSTEM, ERROR_MR_MID_NOT_FOUND, 0,
       8, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Clearing the last error first keeps an error left by an earlier case from making the check
    // pass.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FormatMessageW(c.flags, nullptr, c.code, c.language, wide, c.size,
                             nullptr),
              0u)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(SystemMessagesTest, EveryCodeTheLayerSetsHasALineEndedText) {
  for (DWORD code : {ERROR_SUCCESS,
                     ERROR_INVALID_FUNCTION,
                     ERROR_FILE_NOT_FOUND,
                     ERROR_PATH_NOT_FOUND,
                     ERROR_TOO_MANY_OPEN_FILES,
                     ERROR_ACCESS_DENIED,
                     ERROR_INVALID_HANDLE,
                     ERROR_NOT_ENOUGH_MEMORY,
                     ERROR_INVALID_DATA,
                     ERROR_OUTOFMEMORY,
                     ERROR_NOT_SAME_DEVICE,
                     ERROR_NO_MORE_FILES,
                     ERROR_WRITE_PROTECT,
                     ERROR_NOT_READY,
                     ERROR_BAD_LENGTH,
                     ERROR_WRITE_FAULT,
                     ERROR_SHARING_VIOLATION,
                     ERROR_HANDLE_DISK_FULL,
                     ERROR_NOT_SUPPORTED,
                     ERROR_FILE_EXISTS,
                     ERROR_INVALID_PARAMETER,
                     ERROR_DISK_FULL,
                     ERROR_CALL_NOT_IMPLEMENTED,
                     ERROR_INSUFFICIENT_BUFFER,
                     ERROR_INVALID_NAME,
                     ERROR_NEGATIVE_SEEK,
                     ERROR_DIR_NOT_ROOT,
                     ERROR_DIR_NOT_EMPTY,
                     ERROR_ALREADY_EXISTS,
                     ERROR_FILENAME_EXCED_RANGE,
                     ERROR_FILE_TOO_LARGE,
                     ERROR_MORE_DATA,
                     ERROR_DIRECTORY,
                     ERROR_MR_MID_NOT_FOUND,
                     ERROR_INVALID_ADDRESS,
                     ERROR_NOACCESS,
                     ERROR_INVALID_FLAGS,
                     ERROR_NO_UNICODE_TRANSLATION,
                     ERROR_IO_DEVICE,
                     ERROR_INVALID_WINDOW_HANDLE,
                     ERROR_INVALID_THREAD_ID,
                     ERROR_RESOURCE_LANG_NOT_FOUND}) {
    const std::string_view text = pelko::win32::SystemMessageText(code);
    // At least three characters means the text holds something before its two-character line
    // break, and it keeps the substr below in range; ASSERT ends the test at the first code that
    // fails.
    ASSERT_GE(text.size(), 3u) << code;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
  }
}

}  // namespace
