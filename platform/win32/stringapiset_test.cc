/*
 * Tests the UTF-8 conversions: the two-call size query, the -1 terminator count, strict and
 * lenient handling of ill-formed input, and each argument error.
 */
#include "platform/win32/stringapiset.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/winerror.h"

namespace {

// A high surrogate with no low surrogate after it, which is ill-formed UTF-16.
const std::u16string kLoneSurrogate = {u'a', 0xD800, u'b'};

TEST(WideCharToMultiByteTest, AsksForTheSizeThenConverts) {
  // U+00E9 takes 2 UTF-8 bytes and U+1F600, a surrogate pair in UTF-16, takes 4, hence the 6.
  const std::u16string wide = u"\u00e9\U0001F600";
  const int size =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                          wide.size(), nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(size, 6);
  std::string out(size, '\0');
  EXPECT_EQ(
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                          wide.size(), out.data(), size, nullptr, nullptr),
      6);
  EXPECT_EQ(out, "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(WideCharToMultiByteTest, MinusOneTakesTheTerminatorAlong) {
  // Seven x's and a NUL fill the buffer, so bytes past the result can be seen untouched.
  char out[8] = "xxxxxxx";
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab", -1, out, sizeof(out),
                                nullptr, nullptr),
            3);
  // Three bytes were written, "a", "b" and the zero from the input, so the fourth is still 'x'.
  EXPECT_EQ(std::string(out, 4), std::string("ab\0x", 4));
}

TEST(WideCharToMultiByteTest, StrictRefusesALoneSurrogateAndWritesNothing) {
  char out[8] = "keep";
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS,
                                kLoneSurrogate.data(), kLoneSurrogate.size(),
                                out, sizeof(out), nullptr, nullptr),
            0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // The strict failure left "keep" in place.
  EXPECT_STREQ(out, "keep");
  // Lenient: replaced.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kLoneSurrogate.data(),
                                kLoneSurrogate.size(), out, sizeof(out),
                                nullptr, nullptr),
            5);
  // The surrogate became the three-byte U+FFFD between "a" and "b", 5 bytes in all.
  EXPECT_EQ(std::string(out, 5),
            "a\xEF\xBF\xBD"
            "b");
}

// Each case breaks one rule. The default-character case passes a used-default pointer, which
// CP_UTF8 forbids, and the small-buffer case offers 2 bytes for 3.
TEST(WideCharToMultiByteTest, BadArgumentsFail) {
  char out[2];
  BOOL used_default = FALSE;
  const struct {
    const char* what;
    UINT code_page;
    DWORD flags;
    const char16_t* input;
    int input_count;
    int output_size;
    LPBOOL used_default;
    DWORD error;
  } cases[] = {
      {"code page", 1252, 0, u"a", 1, 2, nullptr, ERROR_INVALID_PARAMETER},
      {"null input", CP_UTF8, 0, nullptr, 1, 2, nullptr,
       ERROR_INVALID_PARAMETER},
      {"zero count", CP_UTF8, 0, u"a", 0, 2, nullptr, ERROR_INVALID_PARAMETER},
      {"count -2", CP_UTF8, 0, u"a", -2, 2, nullptr, ERROR_INVALID_PARAMETER},
      {"default char", CP_UTF8, 0, u"a", 1, 2, &used_default,
       ERROR_INVALID_PARAMETER},
      {"flags", CP_UTF8, 0x400, u"a", 1, 2, nullptr, ERROR_INVALID_FLAGS},
      {"small buffer", CP_UTF8, 0, u"abc", 3, 2, nullptr,
       ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    // lpDefaultChar is always null here; only lpUsedDefaultChar varies.
    EXPECT_EQ(WideCharToMultiByte(c.code_page, c.flags, c.input, c.input_count,
                                  out, c.output_size, nullptr, c.used_default),
              0)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(MultiByteToWideCharTest, ConvertsAndRefusesIllFormedInput) {
  // "a" plus a three-byte sequence for U+20AC gives 2 UTF-16 units.
  const std::string utf8 = "a\xE2\x82\xAC";
  char16_t out[4] = {u'k', u'e', u'e', u'p'};
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                utf8.size(), nullptr, 0),
            2);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                utf8.size(), out, 4),
            2);
  EXPECT_EQ(std::u16string(out, 2), u"a\u20ac");

  // A two-byte lead followed by '(' instead of a continuation byte.
  const std::string truncated = "\xC3(";
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, truncated.data(),
                                truncated.size(), out, 4),
            0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // Nothing was written on failure, so out still holds the previous result.
  EXPECT_EQ(std::u16string(out, 2), u"a\u20ac");
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, truncated.data(), truncated.size(),
                                out, 4),
            2);
  // Leniently, the broken lead becomes U+FFFD and '(' survives, still 2 units.
  EXPECT_EQ(std::u16string(out, 2), u"\uFFFD(");
}

}  // namespace
