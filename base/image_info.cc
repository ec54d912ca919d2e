/*
 * Builds a link carrying a stack trace's program counters and the loaded images they fall into.
 * One composer writes the link as short pieces to a sink. SymbolizationLink gathers the pieces
 * into a string, while WriteSymbolizationLink hands each piece to a DumpWriter, the stack-dump
 * hook form. A module initializer copies what GetImageInfo reports into a null-terminated table
 * that the composer reads; GetImageInfo fills nothing here, so that table is empty.
 */
#include "base/image_info.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/build_info.h"
#include "base/commandlineflags.h"
#include "base/logging.h"
#include "base/vantorinit.h"

namespace base {
namespace {

constexpr char kFile[] = "util/os/core/image_info";
constexpr char kLinkPrefix[] = "https://symbolizer.invalid/r/?trace=";
constexpr std::size_t kPieceSize = 100;

// The flag's value and its default, registered with the V1 flag table below.
bool FLAGS_util_os_core_image_info_use_realpath = true;
bool FLAGS_defutil_os_core_image_info_use_realpath = true;
[[maybe_unused]] const V1FlagRegisterer use_realpath_registerer =
    RegisterCommandLineV1Flag(
        V1FlagRegisterer(), "util_os_core_image_info_use_realpath", "bool",
        "Call realpath on images loaded into the process", kFile,
        &FLAGS_util_os_core_image_info_use_realpath,
        &FLAGS_defutil_os_core_image_info_use_realpath);

// Null until CaptureImages or a test installs a table; a non-null table ends with a null entry.
const ImageRecord* const* loaded_images = nullptr;

// The copy is never freed, so an ImageRecord's strings stay valid for the life of the process.
const char* KeptCopy(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::uint64_t Address(const void* pc) {
  return reinterpret_cast<std::uintptr_t>(pc);
}

// Sends the link in pieces of at most 99 characters each.
template <typename Sink>
void ComposeLink(const void* const* stack, int depth, Sink&& sink) {
  // Fixed storage: snprintf truncates any piece longer than 99 characters.
  char piece[kPieceSize];
  sink(kLinkPrefix);
  for (int i = 0; i < depth; ++i) {
    std::uint64_t pc = Address(stack[i]);
    // Entries after the first point back into the call, so 0x2000 becomes "1fff"; a zero stays
    // "0".
    if (i > 0 && pc != 0) --pc;  // into the call, not after it
    std::snprintf(piece, sizeof(piece), "%" PRIx64 "%s", pc,
                  i + 1 < depth ? "," : "");
    sink(piece);
  }
  sink("&map=");
  // With no table the link ends with "&map=" and lists no image.
  if (loaded_images == nullptr) return;
  bool first = true;
  for (const ImageRecord* const* record = loaded_images; *record != nullptr;
       ++record) {
    const ImageRecord& image = **record;
    bool hit = false;
    // The hit test uses the unadjusted addresses, and each image is listed at most once, in table
    // order rather than stack order.
    for (int i = 0; i < depth && !hit; ++i) {
      const std::uint64_t pc = Address(stack[i]);
      hit = image.start <= pc && pc < image.start + image.size;
    }
    if (!hit) continue;
    // The printed end is start + size, one past the image's last byte.
    std::snprintf(piece, sizeof(piece), "%s%s:%" PRIx64 "-%" PRIx64,
                  first ? "" : ",", image.identifier, image.start,
                  image.start + image.size);
    sink(piece);
    if (image.extra != 0) {
      std::snprintf(piece, sizeof(piece), "@%" PRIx64, image.extra);
      sink(piece);
    }
    first = false;
  }
}

}  // namespace

bool GetImageInfo(std::vector<ImageInfo>* /*images*/) {
  BASE_LOG(kFile, INFO) << "GetImageInfo not implemented.";
  return false;
}

std::string SymbolizationLink(const void* const* stack, int depth) {
  BASE_CHECK(kFile, stack != nullptr);
  BASE_CHECK_GE(kFile, depth, 0);
  std::string link;
  ComposeLink(stack, depth, [&link](const char* piece) { link += piece; });
  return link;
}

void WriteSymbolizationLink(const void* const* stack, int depth,
                            DumpWriter writer, void* arg) {
  ComposeLink(stack, depth,
              [writer, arg](const char* piece) { writer(piece, arg); });
  writer(" \n", arg);
}

const ImageRecord* const* LoadedImageTable() { return loaded_images; }

namespace image_info_internal {

void CaptureImages() {
  // The hook is installed only outside tests and only when the build has a timestamp.
  if (std::getenv("TEST_TMPDIR") == nullptr && BuildInfo::Timestamp() != 0) {
    SetStackDumpHook(&WriteSymbolizationLink);
  }
  std::vector<ImageInfo> images;
  GetImageInfo(&images);
  // One extra slot holds the null terminator.
  auto** table = new const ImageRecord*[images.size() + 1];
  for (std::size_t i = 0; i < images.size(); ++i) {
    table[i] = new ImageRecord{KeptCopy(images[i].path),
                               KeptCopy(images[i].identifier), images[i].start,
                               images[i].size, images[i].extra};
  }
  table[images.size()] = nullptr;
  // The table is published only once it is complete.
  loaded_images = table;
}

void SetLoadedImageTableForTesting(const ImageRecord* const* table) {
  loaded_images = table;
}

}  // namespace image_info_internal
}  // namespace base

REGISTER_MODULE_INITIALIZER(util_os_core_image_info_initializer,
                            { base::image_info_internal::CaptureImages(); });
