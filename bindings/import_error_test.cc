/*
 * Checks `CreateOrRaiseImportError` three ways: it passes a created module straight through, it
 * keeps the binding library's description of a Python error, and it keeps a native exception's own
 * text. Each failure case ends with the pending ImportError read and cleared.
 */
#include "bindings/import_error.h"

#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

#include "bindings/testing/embedded_package.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// The text of the pending ImportError, which is cleared.
std::string TakeImportError() {
  EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_ImportError));
  // Building the error object takes the pending exception and clears it, which the final
  // `PyErr_Occurred` check relies on.
  const py::error_already_set error;
  return py::str(error.value()).cast<std::string>();
}

class ImportErrorTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { EmbeddedSubmodule("client"); }
};

TEST_F(ImportErrorTest, ModuleComesBack) {
  // Static, so the capture-less lambda, which must convert to a plain function pointer, can still
  // reach it.
  static PyObject* const module = PyModule_New("made");
  EXPECT_EQ(CreateOrRaiseImportError([] { return module; }), module);
  EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(ImportErrorTest, PythonErrorKeepsTheLibrarysDescription) {
  EXPECT_EQ(CreateOrRaiseImportError([]() -> PyObject* {
              py::exec(
                  "def fail():\n    raise ValueError('no such unit')\n"
                  "fail()\n");
              return nullptr;
            }),
            nullptr);
  const std::string text = TakeImportError();
  // Checks that the text starts with the type and message, followed by the frame section. The
  // frame section must name `fail`.
  EXPECT_EQ(text.rfind("ValueError: no such unit\n\nAt:\n", 0), 0u) << text;
  EXPECT_NE(text.find("fail"), std::string::npos) << text;
}

TEST_F(ImportErrorTest, NativeErrorKeepsItsText) {
  EXPECT_EQ(CreateOrRaiseImportError([]() -> PyObject* {
              throw std::runtime_error(
                  "generic_type: type \"Status\" is "
                  "already registered!");
            }),
            nullptr);
  EXPECT_EQ(TakeImportError(),
            "generic_type: type \"Status\" is already registered!");
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
