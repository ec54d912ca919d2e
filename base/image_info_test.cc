/*
 * Tests four things: how the link adjusts the trace and leaves an empty map, which images the map
 * picks and in what order from an injected table, what the initializer's capture does in a test
 * environment, and the fatal checks on bad arguments.
 */
#include "base/image_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/examine_stack.h"
#include "base/testing/recording_log_sink.h"

namespace base {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

const void* Pc(std::uintptr_t address) {
  return reinterpret_cast<const void*>(address);
}

TEST(ImageInfoTest, LinkListsAdjustedTraceAndEmptyMap) {
  // The trailing zero lies beyond depth 3; at depth 4 it appears as "0", not moved back.
  const void* stack[] = {Pc(0x1000), Pc(0x2000), Pc(0x3000), Pc(0)};
  const std::string link = SymbolizationLink(stack, 3);
  EXPECT_THAT(link, StartsWith("https://"));
  EXPECT_THAT(link, EndsWith("/r/?trace=1000,1fff,2fff&map="));
  EXPECT_THAT(SymbolizationLink(stack, 4),
              EndsWith("trace=1000,1fff,2fff,0&map="));
  // Depth zero leaves the trace empty but keeps both parts of the link.
  EXPECT_THAT(SymbolizationLink(stack, 0), EndsWith("/r/?trace=&map="));
}

TEST(ImageInfoTest, MapListsEachHitImageOnceInTableOrder) {
  const ImageRecord first{"/a", "aaaa", 0x1000, 0x1000, 0};
  const ImageRecord second{"/b", "bbbb", 0x8000, 0x100, 0x42};
  const ImageRecord unused{"/c", "cccc", 0x9000, 0x100, 0};
  const ImageRecord* table[] = {&first, &second, &unused, nullptr};
  image_info_internal::SetLoadedImageTableForTesting(table);
  // 0x8010 hits the second image, while 0x1800 and 0x1900 hit the first. The third image is hit by
  // none. The map still follows table order, and the second image adds "@42" from its extra.
  const void* stack[] = {Pc(0x8010), Pc(0x1800), Pc(0x1900)};
  EXPECT_THAT(SymbolizationLink(stack, 3),
              EndsWith("trace=8010,17ff,18ff&map=aaaa:1000-2000,"
                       "bbbb:8000-8100@42"));
  std::string written;
  WriteSymbolizationLink(stack, 3, &AppendToString, &written);
  EXPECT_EQ(written, SymbolizationLink(stack, 3) + " \n");
  // Restoring null keeps the stack-local table from outliving this test.
  image_info_internal::SetLoadedImageTableForTesting(nullptr);
}

TEST(ImageInfoTest, CaptureKeepsAnEmptyTableAndNoHookInTests) {
  // Setting TEST_TMPDIR keeps CaptureImages from installing the hook.
  setenv("TEST_TMPDIR", "", 1);
  const StackDumpHook before = GetStackDumpHook();
  testing::ScopedRecordingLogSink sink;
  image_info_internal::CaptureImages();
  EXPECT_THAT(sink.texts(), ElementsAre("GetImageInfo not implemented."));
  // Even with no images the table exists and holds only its terminator.
  ASSERT_NE(LoadedImageTable(), nullptr);
  EXPECT_EQ(LoadedImageTable()[0], nullptr);
  EXPECT_EQ(GetStackDumpHook(), before);
  unsetenv("TEST_TMPDIR");
}

TEST(ImageInfoDeathTest, BadArgumentsAreFatal) {
  EXPECT_DEATH(SymbolizationLink(nullptr, 1), "Check failed: stack != nullptr");
  const void* stack[] = {Pc(1)};
  EXPECT_DEATH(SymbolizationLink(stack, -1), "Check failed: depth >= 0");
}

}  // namespace
}  // namespace base
