/*
 * Checks CheckPythonVersion against a "2.7" build with parameterised accepted and refused version
 * texts, the refused ones expected to appear whole in the message, and then the one-digit and
 * two-digit minor versions in both directions.
 */
#include "bindings/python_version_check.h"

#include <gtest/gtest.h>

namespace pelko {
namespace bindings {
namespace {

class AcceptedVersionTest : public testing::TestWithParam<const char*> {};

TEST_P(AcceptedVersionTest, Passes) {
  EXPECT_EQ(CheckPythonVersion("2.7", GetParam()), std::nullopt);
}

// "2.7+" passes because any non-digit after the prefix is enough.
INSTANTIATE_TEST_SUITE_P(Python27, AcceptedVersionTest,
                         testing::Values("2.7", "2.7.18 (default, ...)",
                                         "2.7+"));

class RefusedVersionTest : public testing::TestWithParam<const char*> {};

TEST_P(RefusedVersionTest, NamesTheWholeVersionText) {
  EXPECT_EQ(CheckPythonVersion("2.7", GetParam()),
            std::string("Python version mismatch: module was compiled for "
                        "Python 2.7, but the interpreter version is "
                        "incompatible: ") +
                GetParam() + ".");
}

// "2.70" fails on the digit after the prefix; "2." and "" fail on the prefix itself.
INSTANTIATE_TEST_SUITE_P(Python27, RefusedVersionTest,
                         testing::Values("2.6.9", "3.7.0", "2.70", "2.", ""));

TEST(PythonVersionCheckTest, TwoDigitMinorVersion) {
  EXPECT_EQ(CheckPythonVersion("3.11", "3.11.2 (main, ...) [GCC 12.2.0]"),
            std::nullopt);
  EXPECT_NE(CheckPythonVersion("3.11", "3.1.4"), std::nullopt);
  // A shorter interpreter text fails on the prefix, a longer one on the digit that follows it.
  EXPECT_NE(CheckPythonVersion("3.1", "3.11.2"), std::nullopt);
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
