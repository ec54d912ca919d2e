/*
 * Checks which native Buffer each Python constructor call produces. Each case evaluates its
 * expression in the module's namespace, then compares the bytes the Buffer holds and checks that
 * its capacity equals its size, with no spare room.
 */
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <string>

#include "bindings/testing/embedded_package.h"
#include "bindings/units.h"
#include "client/base/buffer.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

struct BufferCase {
  const char* expression;  // Python, with Buffer in scope
  std::string bytes;       // what the native buffer holds
};

class BufferBindingTest : public testing::TestWithParam<BufferCase> {
 protected:
  static void SetUpTestSuite() {
    const py::module_ module = EmbeddedSubmodule("client.base.buffer");
    init_buffer(module);
    // A heap dict kept for the whole suite, so every case evaluates in the same namespace, the one
    // that holds Buffer.
    scope_ = new py::dict(module.attr("__dict__"));
  }

  static py::dict* scope_;
};

py::dict* BufferBindingTest::scope_ = nullptr;

TEST_P(BufferBindingTest, HoldsTheBytes) {
  const py::object buffer = py::eval(GetParam().expression, *scope_);
  const Buffer& native = buffer.cast<const Buffer&>();
  EXPECT_EQ(std::string(native.data(), native.size()), GetParam().bytes);
  EXPECT_EQ(native.capacity(), native.size());
}

using namespace std::string_literals;

// Text arrives as its UTF-8 bytes, so é becomes C3 A9. A size one past the text also takes its
// zero byte, so 'abc' with 4 holds a, b, c, NUL. The s suffix keeps that NUL in the expected
// string.
INSTANTIATE_TEST_SUITE_P(
    FromText, BufferBindingTest,
    testing::Values(BufferCase{"Buffer('abc')", "abc"},
                    BufferCase{"Buffer('\\u00e9')", "\xC3\xA9"},
                    BufferCase{"Buffer(b'\\xff')", "\xFF"},
                    BufferCase{"Buffer(buffer='')", ""},
                    BufferCase{"Buffer('abc', 2)", "ab"},
                    BufferCase{"Buffer(buf='abc', size=4)", "abc\0"s},
                    BufferCase{"Buffer(b'a\\0b', 4)", "a\0b\0"s},
                    BufferCase{"Buffer('', 0)", ""},
                    BufferCase{"Buffer(None, 0)", ""}));

}  // namespace
}  // namespace bindings
}  // namespace pelko
