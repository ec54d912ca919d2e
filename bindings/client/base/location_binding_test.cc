/*
 * Checks Location.ToString through Python. The text is the file, line and function joined by
 * colons; it is empty when there is no file; and it raises UnicodeDecodeError when the file name
 * is not UTF-8.
 */
#include <gtest/gtest.h>
#include <pybind11/pybind11.h>

#include <string>

#include "bindings/testing/embedded_package.h"
#include "bindings/units.h"
#include "client/base/location.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

class LocationBindingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_location(EmbeddedSubmodule("client.base.location"));
  }

  // Goes through py::cast and the bound method, so the result is exactly what Python receives.
  static py::object ToString(const Location& location) {
    return py::cast(location).attr("ToString")();
  }
};

TEST_F(LocationBindingTest, ToStringIsFileLineAndFunction) {
  const py::object text = ToString({"Schedule", "timer", 112});
  ASSERT_TRUE(py::isinstance<py::str>(text));
  EXPECT_EQ(text.cast<std::string>(), "timer:112:Schedule");
}

TEST_F(LocationBindingTest, ToStringWithoutFileNameIsEmpty) {
  EXPECT_EQ(ToString({"Schedule", nullptr, 112}).cast<std::string>(), "");
}

TEST_F(LocationBindingTest, ToStringOfBytesThatAreNotUtf8Fails) {
  try {
    // A lone 0xFF byte can never start a UTF-8 sequence.
    ToString({"Schedule", "\xff", 1});
    ADD_FAILURE() << "no error";
  } catch (const py::error_already_set& error) {
    EXPECT_TRUE(error.matches(PyExc_UnicodeDecodeError));
  }
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
