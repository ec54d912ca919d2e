/*
 * Runs one wire-case table entry. RunWireCase dispatches on "option_of". Option cases find a
 * descriptor's options message in the generated pool and compare one option by reflection. Message
 * cases create an empty message of the named type and fill it by parsing the "in" hex or by
 * applying "set" steps. They then compare its serialisation with "out" and each "readings" path
 * through field_path. Faults are collected as text lines; one that leaves nothing further to check
 * ends the case early.
 */
#include "schemas/conformance/wire_case.h"

#include <protobuf/io/coded_stream.h>
#include <protobuf/io/zero_copy_stream_impl_lite.h>

#include <memory>
#include <optional>
#include <string>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "schemas/conformance/field_path.h"
#include "schemas/conformance/hex.h"
#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

using protobuf::DescriptorPool;
using protobuf::FieldDescriptor;
using protobuf::Message;
using protobuf::MessageFactory;

// A name that starts with "protobuf." is one of the library's own messages
// (the options messages), wherever the library's package puts them.
std::string ResolvedMessageName(const std::string& name) {
  // For example, "protobuf.FieldOptions" becomes the library's package, as read from FieldOptions'
  // file, plus ".FieldOptions". Other names pass through unchanged.
  constexpr absl::string_view kLibraryPrefix = "protobuf.";
  if (!absl::StartsWith(name, kLibraryPrefix)) return name;
  return absl::StrCat(protobuf::FieldOptions::descriptor()->file()->package(),
                      ".", name.substr(kLibraryPrefix.size()));
}

// Returns null when the name is unknown to the generated pool. Otherwise it returns an empty
// message, owned by the caller, made from the generated factory's prototype.
std::unique_ptr<Message> NewMessage(const std::string& name) {
  const auto* type = DescriptorPool::generated_pool()->FindMessageTypeByName(
      ResolvedMessageName(name));
  if (type == nullptr) return nullptr;
  const Message* prototype =
      MessageFactory::generated_factory()->GetPrototype(type);
  return std::unique_ptr<Message>(prototype->New());
}

// The partial serialisation of `message`; with `deterministic`, map entries
// are written sorted by key.
std::string Serialize(const Message& message, bool deterministic) {
  std::string bytes;
  {
    protobuf::io::StringOutputStream stream(&bytes);
    protobuf::io::CodedOutputStream output(&stream);
    output.SetSerializationDeterministic(deterministic);
    // Partial serialisation writes even when required fields are missing, so "set" cases can check
    // the output of incomplete messages.
    message.SerializePartialToCodedStream(&output);
  }
  return bytes;
}

// Parses `bytes` into `message` and checks the outcome the case names.
std::optional<std::string> ParseAsExpected(const std::string& bytes,
                                           const std::string& expected,
                                           Message* message) {
  // The strict parse into a throwaway copy only decides the outcome. The partial parse fills the
  // caller's message, so readings see what was decoded. For example, well-formed bytes lacking a
  // required field give parsed false and parsed_partially true, so the outcome is "partial".
  std::unique_ptr<Message> strict(message->New());
  const bool parsed = strict->ParseFromString(bytes);
  const bool parsed_partially = message->ParsePartialFromString(bytes);
  const std::string outcome =
      parsed ? "ok" : (parsed_partially ? "partial" : "fails");
  if (outcome == expected) return std::nullopt;
  return "parse is " + outcome + ", expected " + expected;
}

void RunMessageCase(const Json::Value& wire_case,
                    std::vector<std::string>* mismatches) {
  std::unique_ptr<Message> message =
      NewMessage(wire_case["message"].asString());
  if (message == nullptr) {
    mismatches->push_back("no message type " + wire_case["message"].asString());
    return;
  }

  if (wire_case.isMember("in")) {
    const auto bytes = DecodeHex(wire_case["in"].asString());
    if (!bytes.has_value()) {
      mismatches->push_back("bad hex in \"in\"");
      return;
    }
    // Without a "parse" key, the case expects "ok".
    const std::string expected = wire_case.get("parse", "ok").asString();
    if (auto fault = ParseAsExpected(*bytes, expected, message.get())) {
      mismatches->push_back(*fault);
      return;
    }
    // When failure was expected and occurred, the case stops here; output and readings are not
    // checked.
    if (expected == "fails") return;
  } else if (wire_case.isMember("set")) {
    const Json::Value& set = wire_case["set"];
    // "set" may be one object or an array of them. A single object is wrapped so that both forms
    // run as an ordered sequence, later steps applying on top of earlier ones.
    Json::Value sequence(Json::arrayValue);
    if (set.isArray()) {
      sequence = set;
    } else {
      sequence.append(set);
    }
    // The first step that fails ends the case.
    for (const Json::Value& step : sequence) {
      if (auto fault = SetFields(message.get(), step)) {
        mismatches->push_back(*fault);
        return;
      }
    }
  }

  // Both sides are compared in canonical encoded form, so the expected hex may use any case or
  // pair spacing. For example, "0A08" matches a written "0a 08".
  if (wire_case.isMember("out")) {
    const std::string written = EncodeHex(
        Serialize(*message, wire_case.get("deterministic", false).asBool()));
    const auto expected = DecodeHex(wire_case["out"].asString());
    if (!expected.has_value()) {
      mismatches->push_back("bad hex in \"out\"");
    } else if (written != EncodeHex(*expected)) {
      mismatches->push_back("writes \"" + written + "\", expected \"" +
                            EncodeHex(*expected) + "\"");
    }
  }

  // A case with neither "in" nor "set" checks its readings against the empty message. A missing
  // "readings" yields a null value with no member names, so nothing is checked.
  const Json::Value& readings = wire_case["readings"];
  for (const std::string& path : readings.getMemberNames()) {
    if (auto fault = CheckReading(*message, path, readings[path])) {
      mismatches->push_back(*fault);
    }
  }
}

// The options message of the element that `option_of` names.
const Message* FindOptions(const std::string& option_of) {
  const DescriptorPool& pool = *DescriptorPool::generated_pool();
  // The name is everything after the first space, for example "field pkg.Msg.f". A missing space,
  // an unknown kind or an unknown name all give null.
  const size_t space = option_of.find(' ');
  if (space == std::string::npos) return nullptr;
  const std::string kind = option_of.substr(0, space);
  const std::string name = option_of.substr(space + 1);
  if (kind == "file") {
    const auto* file = pool.FindFileByName(name);
    return file != nullptr ? &file->options() : nullptr;
  }
  if (kind == "message") {
    const auto* message = pool.FindMessageTypeByName(name);
    return message != nullptr ? &message->options() : nullptr;
  }
  if (kind == "field") {
    const auto* field = pool.FindFieldByName(name);
    return field != nullptr ? &field->options() : nullptr;
  }
  if (kind == "enum") {
    const auto* enumeration = pool.FindEnumTypeByName(name);
    return enumeration != nullptr ? &enumeration->options() : nullptr;
  }
  if (kind == "enum_value") {
    const auto* value = pool.FindEnumValueByName(name);
    return value != nullptr ? &value->options() : nullptr;
  }
  if (kind == "service") {
    const auto* service = pool.FindServiceByName(name);
    return service != nullptr ? &service->options() : nullptr;
  }
  if (kind == "method") {
    const auto* method = pool.FindMethodByName(name);
    return method != nullptr ? &method->options() : nullptr;
  }
  return nullptr;
}

void RunOptionCase(const Json::Value& wire_case,
                   std::vector<std::string>* mismatches) {
  const Message* options = FindOptions(wire_case["option_of"].asString());
  if (options == nullptr) {
    mismatches->push_back("no element " + wire_case["option_of"].asString());
    return;
  }
  const std::string option_name = wire_case["option"].asString();
  // A custom option is an extension; a built-in one ("deprecated") is a
  // field of the options message itself.
  const FieldDescriptor* option =
      DescriptorPool::generated_pool()->FindExtensionByName(option_name);
  if (option == nullptr) {
    option = options->GetDescriptor()->FindFieldByName(option_name);
  }
  // This also rejects an extension that exists but extends a different options message, such as a
  // field option asked of a message.
  if (option == nullptr ||
      option->containing_type() != options->GetDescriptor()) {
    mismatches->push_back("no option " + option_name + " of " +
                          options->GetDescriptor()->full_name());
    return;
  }

  const auto& reflection = *options->GetReflection();
  const Json::Value& value = wire_case["value"];
  // A null or absent "value" means the option must be unset: no elements if repeated, no presence
  // if singular.
  if (value.isNull()) {
    const bool set = option->is_repeated()
                         ? reflection.FieldSize(*options, option) > 0
                         : reflection.HasField(*options, option);
    if (set) mismatches->push_back(option_name + " is set, expected unset");
    return;
  }
  // A repeated option needs an array of exactly its size, and elements are compared pairwise by
  // index.
  if (option->is_repeated()) {
    const int size = reflection.FieldSize(*options, option);
    if (!value.isArray() || static_cast<int>(value.size()) != size) {
      mismatches->push_back(option_name + " has " + std::to_string(size) +
                            " values, expected " + value.toStyledString());
      return;
    }
    for (int i = 0; i < size; ++i) {
      if (auto fault = CheckFieldValue(*options, *option, i, value[i])) {
        mismatches->push_back(*fault);
      }
    }
    return;
  }
  // A singular option must be explicitly present, so a default value does not count as set.
  if (!reflection.HasField(*options, option)) {
    mismatches->push_back(option_name + " is not set");
    return;
  }
  if (auto fault = CheckFieldValue(*options, *option, -1, value)) {
    mismatches->push_back(*fault);
  }
}

}  // namespace

std::vector<std::string> RunWireCase(const Json::Value& wire_case) {
  std::vector<std::string> mismatches;
  // Any case carrying "option_of" is an option case, whatever other keys it has.
  if (wire_case.isMember("option_of")) {
    RunOptionCase(wire_case, &mismatches);
  } else {
    RunMessageCase(wire_case, &mismatches);
  }
  return mismatches;
}

}  // namespace pelko::schema_conformance
