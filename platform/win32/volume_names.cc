/*
 * Recognises and builds Windows volume GUID paths, derives a volume serial from a host device
 * number, and makes a key under which Windows paths compare as Windows compares them. A device's
 * GUID path is made from two scrambled 64-bit words, so the same device number always yields the
 * same path, and that path passes IsVolumeGuidPath. The VolumeTable lookups apply WindowsPathKey
 * to both sides of each comparison.
 */
#include "platform/win32/volume_names.h"

#include <cstdio>
#include <iterator>

namespace pelko::win32 {
namespace {

constexpr std::u16string_view kGuidPathPrefix = u"\\\\?\\Volume{";
constexpr std::u16string_view kGuidPathSuffix = u"}\\";
// Lengths of the dash-separated hex groups of a GUID.
constexpr std::size_t kGuidGroups[] = {8, 4, 4, 4, 12};

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
         (c >= u'A' && c <= u'F');
}

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// A bijective 64-bit mix, so that near device numbers give far GUIDs.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

}  // namespace

bool IsVolumeGuidPath(std::u16string_view path) {
  // substr clamps to the string's length, so a path shorter than the prefix compares unequal
  // instead of throwing.
  if (path.substr(0, kGuidPathPrefix.size()) != kGuidPathPrefix) return false;
  path.remove_prefix(kGuidPathPrefix.size());
  for (std::size_t i = 0; i < std::size(kGuidGroups); ++i) {
    if (i > 0) {
      if (path.empty() || path[0] != u'-') return false;
      path.remove_prefix(1);
    }
    const std::size_t length = kGuidGroups[i];
    // Checked before indexing, so a short group such as the empty "{}" fails instead of reading
    // past the end.
    if (path.size() < length) return false;
    for (std::size_t k = 0; k < length; ++k) {
      if (!IsHexDigit(path[k])) return false;
    }
    path.remove_prefix(length);
  }
  // Anything after the last group other than exactly "}\" fails, so an extra digit or a missing
  // final backslash is rejected.
  return path == kGuidPathSuffix;
}

std::u16string VolumeGuidPathForDevice(std::uint64_t device) {
  const std::uint64_t high = Mix(device);
  // XORing the device back in makes the second word differ from the first; high fills the first
  // three groups (16 hex digits), low the last two.
  const std::uint64_t low = Mix(high ^ device);
  // 32 hex digits and four dashes make 36 characters, plus the zero that snprintf writes.
  char guid[37];
  std::snprintf(guid, sizeof(guid), "%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xFFFF),
                static_cast<unsigned>(high & 0xFFFF),
                static_cast<unsigned>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFu));
  std::u16string path(kGuidPathPrefix);
  // Copies the 36 characters without the zero, widening each ASCII byte to one UTF-16 unit.
  path.append(guid, guid + 36);
  path += kGuidPathSuffix;
  return path;
}

DWORD VolumeSerialForDevice(std::uint64_t device) {
  // The high half is folded onto the low half: device 0x12_0000_0034 gives 0x34 ^ 0x12 = 0x26, and
  // a device below 2^32 gives itself.
  return static_cast<DWORD>(device ^ (device >> 32));
}

std::u16string WindowsPathKey(std::u16string_view path) {
  constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
  // The prefix is dropped only when a drive letter and colon follow it, as in "\\?\C:...", so a
  // "\\?\Volume{...}" path keeps it.
  if (path.substr(0, kLongPrefix.size()) == kLongPrefix &&
      path.size() > kLongPrefix.size() + 1 &&
      path[kLongPrefix.size() + 1] == u':') {
    path.remove_prefix(kLongPrefix.size());
  }
  std::u16string key(path);
  for (char16_t& c : key) c = c == u'/' ? u'\\' : AsciiUpper(c);
  return key;
}

}  // namespace pelko::win32
