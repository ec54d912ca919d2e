/*
 * Checks ParseNumericRange on tables of text, expected outcome, bounds and end offset.
 * ExpectRanges runs each text as NUL-terminated (length -1) and compares bounds and end only for
 * accepted texts, since refused texts may leave partial writes. Each group rebuilds its options
 * from DefaultOptions, so settings from one group never carry into the next; other tests cover
 * keep_unbounded, currency and length-limited input directly.
 */
#include "strings/numeric_range.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Both "-" and "." separate, so "10-20" and "1..2" both parse, and a "," may follow a range.
NumericRangeOptions DefaultOptions() {
  NumericRangeOptions options;
  options.separator_chars = "-.";
  options.terminator_chars = ",";
  options.end_terminates = true;
  return options;
}

struct RangeCase {
  const char* text;
  bool ok;
  double lower;
  double upper;
  // The default of -1 is replaced by the text's strlen when the case is checked.
  std::ptrdiff_t end = -1;  // -1: the end of the text
};

void ExpectRanges(const RangeCase* cases, std::size_t count,
                  const NumericRangeOptions& options) {
  for (std::size_t i = 0; i < count; ++i) {
    const RangeCase& c = cases[i];
    const char* end = nullptr;
    double lower = 0;
    double upper = 0;
    EXPECT_EQ(
        ParseNumericRange(c.text, -1, &end, &lower, &upper, nullptr, options),
        c.ok)
        << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(lower, c.lower) << c.text;
    EXPECT_EQ(upper, c.upper) << c.text;
    const std::ptrdiff_t expected_end =
        c.end == -1 ? static_cast<std::ptrdiff_t>(std::strlen(c.text)) : c.end;
    EXPECT_EQ(end - c.text, expected_end) << c.text;
  }
}

// "-5" has no separator after its number, so the minus means "up to 5". "-5-10" and "-5.." are
// separated, so the minus becomes the sign of the lower bound. A single trailing dot does not
// separate: in "7." and "-5." strtod's dot is given back and then skipped again. "-" alone is a
// separator with neither bound, and ";" is not a terminator.
TEST(NumericRangeTest, RangeForms) {
  const RangeCase cases[] = {
      {"10-20", true, 10, 20},      {"1.5..3", true, 1.5, 3},
      {"1..2", true, 1, 2},         {"1...2", true, 1, 2},
      {"5-", true, 5, kInf},        {"-5", true, -kInf, 5},
      {"-5-10", true, -5, 10},      {"7", true, 7, kInf},
      {"7.", true, 7, kInf},        {"-", true, -kInf, kInf},
      {"10-20,x", true, 10, 20, 5}, {"10-20;x", false, 0, 0},
      {"a", false, 0, 0},           {"-1..2", true, -1, 2},
      {"-5..", true, -5, kInf},     {"-5.", true, -kInf, 5},
  };
  ExpectRanges(cases, std::size(cases), DefaultOptions());
}

TEST(NumericRangeTest, Options) {
  NumericRangeOptions options = DefaultOptions();
  options.separator_required = true;
  const RangeCase separated[] = {{"7", false, 0, 0}, {"7-8", true, 7, 8}};
  ExpectRanges(separated, std::size(separated), options);

  options = DefaultOptions();
  options.allow_open_marker = true;
  // "?" counts toward the two required bounds but leaves that side infinite. "5-" and "-5" give
  // only one bound and are refused.
  options.required_bounds = 2;
  const RangeCase open[] = {{"?-7", true, -kInf, 7},
                            {"3-?", true, 3, kInf},
                            {"5-", false, 0, 0},
                            {"-5", false, 0, 0}};
  ExpectRanges(open, std::size(open), options);

  options = DefaultOptions();
  options.required_bounds = 2;
  // With two bounds required, the leading minus is never treated as "up to", so strtod reads "-5"
  // as a signed first bound.
  const RangeCase both[] = {{"5-", false, 0, 0}, {"-5-7", true, -5, 7}};
  ExpectRanges(both, std::size(both), options);

  options = DefaultOptions();
  options.allow_comparison = true;
  // ">" fills the lower bound and "<" the upper, with an optional "=". "<=4," stops at offset 3,
  // before the terminator, and a comparison with nothing or a non-number after it is refused.
  const RangeCase compared[] = {{">=4", true, 4, kInf},
                                {"<4", true, -kInf, 4},
                                {"<=4,", true, -kInf, 4, 3},
                                {">", false, 0, 0},
                                {">x", false, 0, 0}};
  ExpectRanges(compared, std::size(compared), options);

  // strtod takes "7." and the terminating "." moves the end before it.
  options = DefaultOptions();
  // With "-" the only separator and "." a terminator, strtod's "7." leaves the terminator right
  // after the dot it took, so the end moves back to offset 1. In "7-." the empty second bound
  // likewise ends at 1, while ".." starts with a terminator and the end stays at 0.
  options.separator_chars = "-";
  options.terminator_chars = ".";
  const RangeCase dotted[] = {{"7..", true, 7, kInf, 1},
                              {"7-.", true, 7, kInf, 1},
                              // At the start the end cannot move back.
                              {"..", true, -kInf, kInf, 0}};
  ExpectRanges(dotted, std::size(dotted), options);
}

// With bounds kept, "5-" writes only the lower bound and upper keeps 2. "-9" writes upper = 9 and
// puts lower back to its earlier 1.
TEST(NumericRangeTest, KeepUnboundedWritesOnlyParsedBounds) {
  NumericRangeOptions options = DefaultOptions();
  options.keep_unbounded = true;
  const char* end;
  double lower = 1;
  double upper = 2;
  EXPECT_TRUE(
      ParseNumericRange("5-", -1, &end, &lower, &upper, nullptr, options));
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(upper, 2);
  lower = 1;
  EXPECT_TRUE(
      ParseNumericRange("-9", -1, &end, &lower, &upper, nullptr, options));
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 9);
}

// `currency` starts at the opposite of the expected flag, so every case shows it being written. A
// "$" on the second bound is taken only when the first had one or was absent. In "5-$9" the "$" is
// refused and is no terminator, so parsing fails after 5 and +inf were already stored.
TEST(NumericRangeTest, Currency) {
  NumericRangeOptions options = DefaultOptions();
  options.allow_dollar_prefix = true;
  const struct {
    const char* text;
    bool ok;
    double lower;
    double upper;
    bool currency;
  } cases[] = {
      {"$5-$9", true, 5, 9, true},     {"$5-9", true, 5, 9, true},
      {"5-9", true, 5, 9, false},      {"-$9", true, -kInf, 9, true},
      {"5-$9", false, 5, kInf, false}, {"$5", true, 5, kInf, true},
  };
  for (const auto& c : cases) {
    const char* end;
    double lower;
    double upper;
    bool currency = !c.currency;
    EXPECT_EQ(
        ParseNumericRange(c.text, -1, &end, &lower, &upper, &currency, options),
        c.ok)
        << c.text;
    EXPECT_EQ(lower, c.lower) << c.text;
    EXPECT_EQ(upper, c.upper) << c.text;
    EXPECT_EQ(currency, c.currency) << c.text;
  }
  // With "$" a terminator, the refused "$" ends the range instead.
  options.terminator_chars = "$";
  const char* end;
  double lower;
  double upper;
  bool currency;
  EXPECT_TRUE(
      ParseNumericRange("5-$9", -1, &end, &lower, &upper, &currency, options));
  EXPECT_EQ(upper, kInf);

  options = DefaultOptions();
  options.allow_comparison = true;
  options.allow_dollar_prefix = true;
  // After ">" the "$" is taken before the number and marks the bound as currency.
  EXPECT_TRUE(
      ParseNumericRange(">$3", -1, &end, &lower, &upper, &currency, options));
  EXPECT_EQ(lower, 3);
  EXPECT_TRUE(currency);
}

// The length limits what strtod sees: with 4 bytes it reads "2" rather than "25" and ends exactly
// at the limit. With end_terminates off, that limit may not end the range. ">" of length 1 has no
// bound, and "1.." of length 3 is separated with no upper bound.
TEST(NumericRangeTest, ALimitedLengthIsNeverReadPast) {
  // Only "10-2" is given: the digit after it must not be read.
  const std::string text = "10-25";
  const char* end;
  double lower;
  double upper;
  EXPECT_TRUE(ParseNumericRange(text.c_str(), 4, &end, &lower, &upper, nullptr,
                                DefaultOptions()));
  EXPECT_EQ(lower, 10);
  EXPECT_EQ(upper, 2);
  EXPECT_EQ(end, text.c_str() + 4);

  NumericRangeOptions options = DefaultOptions();
  options.end_terminates = false;
  EXPECT_FALSE(ParseNumericRange(text.c_str(), 4, &end, &lower, &upper, nullptr,
                                 options));
  options.allow_comparison = true;
  EXPECT_FALSE(
      ParseNumericRange(">", 1, &end, &lower, &upper, nullptr, options));
  EXPECT_TRUE(ParseNumericRange("1..2", 3, &end, &lower, &upper, nullptr,
                                DefaultOptions()));
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, kInf);
}

}  // namespace
