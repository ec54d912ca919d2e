#include "schemas/conformance/library_names.h"

#include <string>
#include <string_view>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

constexpr std::string_view kShortFilePrefix = "protobuf/";
constexpr std::string_view kShortTypePrefix = "protobuf.";

// The library's own prefixes, read from the file that declares its
// descriptor messages rather than spelled out here.
struct LibraryPrefixes {
  std::string file;  // directory of its schema files, with the final slash
  std::string type;  // its package, with the final dot
};

const LibraryPrefixes& Prefixes() {
  static const LibraryPrefixes* const prefixes = [] {
    const protobuf::FileDescriptor* library =
        protobuf::FileDescriptorProto::descriptor()->file();
    const std::string& name = library->name();
    return new LibraryPrefixes{name.substr(0, name.rfind('/') + 1),
                               library->package() + "."};
  }();
  return *prefixes;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void ExpandLibraryNames(Json::Value* value) {
  if (value->isString()) {
    const std::string text = value->asString();
    if (StartsWith(text, kShortFilePrefix)) {
      *value = Prefixes().file + text.substr(kShortFilePrefix.size());
    } else if (StartsWith(text, kShortTypePrefix)) {
      *value = Prefixes().type + text.substr(kShortTypePrefix.size());
    }
    return;
  }
  if (value->isArray() || value->isObject()) {
    for (Json::Value& member : *value) ExpandLibraryNames(&member);
  }
}

}  // namespace pelko::schema_conformance
