/*
 * Checks ChunkedBuffer's two Python constructors by reading back the chunks that native code would
 * see. It also checks that a Python Buffer passed in gives up its bytes without a copy.
 */
#include <gtest/gtest.h>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "bindings/testing/embedded_package.h"
#include "bindings/units.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"

namespace pelko {
namespace bindings {
namespace {

namespace py = pybind11;

// Copies each chunk's bytes, in order, into a string, so chunk lists compare by value.
std::vector<std::string> Chunks(const py::object& chunked_buffer) {
  std::vector<std::string> chunks;
  for (const Buffer& chunk : chunked_buffer.cast<const ChunkedBuffer&>()) {
    chunks.emplace_back(chunk.data(), chunk.size());
  }
  return chunks;
}

class ChunkedBufferBindingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const py::module_ buffer_module = EmbeddedSubmodule("client.base.buffer");
    const py::module_ module = EmbeddedSubmodule("client.base.chunked_buffer");
    init_buffer(buffer_module);
    init_chunked_buffer(module);
    // Buffer is added to the chunked_buffer namespace because expressions evaluated there build
    // Buffers to hand to ChunkedBuffer.
    scope_ = new py::dict(module.attr("__dict__"));
    (*scope_)["Buffer"] = buffer_module.attr("Buffer");
  }

  static py::object Eval(const char* expression) {
    return py::eval(expression, *scope_);
  }

  static py::dict* scope_;
};

py::dict* ChunkedBufferBindingTest::scope_ = nullptr;

TEST_F(ChunkedBufferBindingTest, OneChunkFromText) {
  EXPECT_EQ(Chunks(Eval("ChunkedBuffer(buffer='\\u00e9')")),
            std::vector<std::string>{"\xC3\xA9"});
  // Empty text still makes one chunk, which is empty, rather than no chunks at all.
  EXPECT_EQ(Chunks(Eval("ChunkedBuffer('')")), std::vector<std::string>{""});
}

TEST_F(ChunkedBufferBindingTest, BufferMovesInAndStaysUsable) {
  const py::object buffer = Eval("Buffer('abc')");
  const char* const bytes = buffer.cast<const Buffer&>().data();
  const py::object first = Eval("ChunkedBuffer")(buffer);

  EXPECT_EQ(Chunks(first), std::vector<std::string>{"abc"});
  // The chunk has the same data pointer as the Buffer had before the move, so the bytes were not
  // copied.
  EXPECT_EQ(first.cast<const ChunkedBuffer&>().begin()->data(), bytes);
  const Buffer& moved_from = buffer.cast<const Buffer&>();
  EXPECT_EQ(moved_from.size(), 0);
  EXPECT_EQ(moved_from.capacity(), 0);
  EXPECT_EQ(moved_from.data(), nullptr);
  // The emptied Buffer is still accepted and yields a single empty chunk.
  EXPECT_EQ(Chunks(Eval("ChunkedBuffer")(py::arg("buffer") = buffer)),
            std::vector<std::string>{""});
}

}  // namespace
}  // namespace bindings
}  // namespace pelko
