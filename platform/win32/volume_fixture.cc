/*
 * Turns JSON fixture text into a VolumeTable. VolumeTableFromFixture parses the text strictly,
 * then ReadTable and ReadVolume read the objects through ObjectReader. Any unknown member or wrong
 * type throws Malformed, whose reason names the spot as a dotted path such as
 * "fixture.volumes[0].label". The exception is caught at the top and becomes nullopt plus that
 * reason. Absent members keep the defaults of a freshly built Volume.
 */
#include "platform/win32/volume_fixture.h"

#include <json/json.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/wide_text.h"

namespace pelko::win32 {
namespace {

// Thrown while reading a malformed fixture; caught at the top.
struct Malformed {
  // Holds the message with its location, ready to copy into the caller's `reason`.
  std::string reason;
};

// Reads the members of one JSON object, `where` naming it in reasons.
class ObjectReader {
 public:
  // Unknown members are rejected up front, so a misspelt key fails before any value is read.
  ObjectReader(const Json::Value& object, std::string where,
               std::initializer_list<const char*> members)
      : object_(object), where_(std::move(where)) {
    if (!object_.isObject()) throw Malformed{where_ + " is not an object"};
    for (const std::string& name : object_.getMemberNames()) {
      bool known = false;
      for (const char* member : members) known = known || name == member;
      if (!known) {
        throw Malformed{where_ + " has unknown member \"" + name + "\""};
      }
    }
  }

  // A const object_[name] is a null value both for an absent member and for an explicit null, so
  // both give `fallback`. isUInt accepts only 0 through 4294967295, which rules out -1 and
  // 4294967296.
  DWORD Uint32(const char* name, DWORD fallback) const {
    const Json::Value& value = object_[name];
    if (value.isNull()) return fallback;
    if (!value.isUInt()) {
      throw Malformed{Where(name) + " is not a 32-bit unsigned number"};
    }
    return value.asUInt();
  }

  // Absent or null sizes read as 0.
  ULONGLONG Uint64(const char* name) const {
    const Json::Value& value = object_[name];
    if (value.isNull()) return 0;
    if (!value.isUInt64()) {
      throw Malformed{Where(name) + " is not a 64-bit unsigned number"};
    }
    return value.asUInt64();
  }

  std::u16string Text(const char* name, std::u16string fallback) const {
    const Json::Value& value = object_[name];
    if (value.isNull()) return fallback;
    return AsText(value, Where(name));
  }

  // isMember tells an absent member apart from null. A null guid_path is present, so it fails in
  // AsText as not a string.
  std::u16string RequiredText(const char* name) const {
    if (!object_.isMember(name)) {
      throw Malformed{where_ + " lacks \"" + name + "\""};
    }
    return AsText(object_[name], Where(name));
  }

  // nullopt for an absent member lets ReadTable tell "no enumeration" apart from an empty one.
  std::optional<std::vector<std::u16string>> TextList(const char* name) const {
    const Json::Value& value = object_[name];
    if (value.isNull()) return std::nullopt;
    if (!value.isArray()) throw Malformed{Where(name) + " is not an array"};
    std::vector<std::u16string> texts;
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
      // Each element's index goes into the location, such as "mount_paths[1]".
      texts.push_back(
          AsText(value[i], Where(name) + "[" + std::to_string(i) + "]"));
    }
    return texts;
  }

  // The nested reader rejects any function name outside `functions`. Only members that are present
  // are added; a present null maps to 0 through the fallback.
  ScriptedFailures Failures(
      std::initializer_list<const char*> functions) const {
    ScriptedFailures failures;
    if (object_["failures"].isNull()) return failures;
    const ObjectReader reader(object_["failures"], Where("failures"),
                              functions);
    for (const char* function : functions) {
      if (reader.object_.isMember(function)) {
        failures[function] = reader.Uint32(function, 0);
      }
    }
    return failures;
  }

  const Json::Value& operator[](const char* name) const {
    return object_[name];
  }
  std::string Where(const std::string& name) const {
    return where_ + "." + name;
  }

 private:
  // JSON strings are UTF-8 and are converted to the UTF-16 text the volume fields hold.
  static std::u16string AsText(const Json::Value& value,
                               const std::string& where) {
    if (!value.isString()) throw Malformed{where + " is not a string"};
    return WideFromUtf8(value.asString());
  }

  // object_ is a reference, so the reader must not outlive the Json::Value it reads.
  const Json::Value& object_;
  std::string where_;
};

Volume ReadVolume(const Json::Value& object, const std::string& where) {
  const ObjectReader reader(
      object, where,
      {"guid_path", "mount_paths", "label", "serial_number",
       "max_component_length", "flags", "file_system", "drive_type",
       "total_bytes", "free_bytes", "available_bytes", "failures"});
  Volume volume;
  // guid_path is the only required member.
  volume.guid_path = reader.RequiredText("guid_path");
  volume.mount_paths =
      reader.TextList("mount_paths").value_or(std::vector<std::u16string>());
  // Each fallback is the field's own initial value, so the defaults live in Volume itself.
  volume.label = reader.Text("label", volume.label);
  volume.serial_number = reader.Uint32("serial_number", volume.serial_number);
  volume.max_component_length =
      reader.Uint32("max_component_length", volume.max_component_length);
  volume.flags = reader.Uint32("flags", volume.flags);
  volume.file_system = reader.Text("file_system", volume.file_system);
  volume.drive_type = reader.Uint32("drive_type", volume.drive_type);
  volume.total_bytes = reader.Uint64("total_bytes");
  volume.free_bytes = reader.Uint64("free_bytes");
  volume.available_bytes = reader.Uint64("available_bytes");
  volume.failures = reader.Failures(
      {"GetVolumePathNamesForVolumeNameW", "GetVolumeInformationW",
       "GetVolumeInformationByHandleW", "GetDiskFreeSpaceExW"});
  return volume;
}

VolumeTable ReadTable(const Json::Value& root) {
  const ObjectReader reader(root, "fixture",
                            {"volumes", "enumeration", "failures"});
  VolumeTable table;
  table.scripted = true;
  const Json::Value& volumes = reader["volumes"];
  // A null "volumes" has size 0, so the loop below reads nothing.
  if (!volumes.isNull() && !volumes.isArray()) {
    throw Malformed{reader.Where("volumes") + " is not an array"};
  }
  for (Json::ArrayIndex i = 0; i < volumes.size(); ++i) {
    table.volumes.push_back(ReadVolume(
        volumes[i], reader.Where("volumes") + "[" + std::to_string(i) + "]"));
  }
  // A present enumeration, even an empty one, is used exactly as given, with repeats. Without it,
  // each volume's GUID path is listed once, in array order.
  if (auto enumeration = reader.TextList("enumeration")) {
    table.enumeration = std::move(*enumeration);
  } else {
    for (const Volume& volume : table.volumes) {
      table.enumeration.push_back(volume.guid_path);
    }
  }
  table.failures = reader.Failures({"FindFirstVolumeW", "FindNextVolumeW"});
  return table;
}

}  // namespace

std::optional<VolumeTable> VolumeTableFromFixture(std::string_view json,
                                                  std::string& reason) {
  Json::CharReaderBuilder builder;
  // Strict mode makes duplicate keys a parse error, so {"a": 1, "a": 2} is reported as not JSON.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> json_reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!json_reader->parse(json.data(), json.data() + json.size(), &root,
                          &errors)) {
    reason = "not JSON: " + errors;
    return std::nullopt;
  }
  try {
    // Every Malformed thrown while reading lands in the handler below.
    return ReadTable(root);
  } catch (const Malformed& malformed) {
    reason = malformed.reason;
    return std::nullopt;
  }
}

}  // namespace pelko::win32
