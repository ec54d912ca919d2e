/*
 * Reads and writes fields of a protobuf message through reflection, addressed by a text path, so
 * that JSON expectation data can check or fill a message. SplitPath turns a path into segments
 * with optional element indexes, and FindField resolves each segment as a field or a parenthesized
 * extension. CheckReading walks message fields to the message that holds the last segment and
 * compares there, using ActualText to render the stored value and CheckFieldValue to match it
 * against the JSON value. SetFields and AddOrSetScalar work the other way, recursing into message
 * fields. Failures are returned as a line of text, and nullopt means the value matched or was set.
 */
#include "schemas/conformance/field_path.h"

#include <protobuf/reflection.h>
#include <protobuf/text_format.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "schemas/conformance/hex.h"
#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

using protobuf::Descriptor;
using protobuf::DescriptorPool;
using protobuf::FieldDescriptor;
using protobuf::Message;
using protobuf::Reflection;

// One step of a path: a field name, or an extension name kept with its parentheses, plus an
// element index for a repeated field.
struct Segment {
  std::string name;
  int index = -1;  // -1: no index given
};

// Splits "a.b[2].(pkg.ext).c" into a, b with index 2, "(pkg.ext)" and c. A parenthesized name runs
// whole to the first ')', so its dots do not split it. After a name and optional index, the next
// character must be '.' or the end. "a]b", an unclosed '(' or '[', and an empty name as in "a..b"
// or ".a" all give nullopt. The index is read with atoi, so "[x]" yields 0.
std::optional<std::vector<Segment>> SplitPath(const std::string& path) {
  std::vector<Segment> segments;
  size_t position = 0;
  while (position < path.size()) {
    Segment segment;
    if (path[position] == '(') {
      const size_t close = path.find(')', position);
      if (close == std::string::npos) return std::nullopt;
      segment.name = path.substr(position, close - position + 1);
      position = close + 1;
    } else {
      const size_t end = path.find_first_of(".[", position);
      segment.name = path.substr(position, end - position);
      // An npos end means the name runs to the end of the path.
      position = end == std::string::npos ? path.size() : end;
    }
    if (position < path.size() && path[position] == '[') {
      const size_t close = path.find(']', position);
      if (close == std::string::npos) return std::nullopt;
      segment.index = std::atoi(path.substr(position + 1, close).c_str());
      position = close + 1;
    }
    if (position < path.size()) {
      if (path[position] != '.') return std::nullopt;
      ++position;
    }
    if (segment.name.empty()) return std::nullopt;
    segments.push_back(segment);
  }
  return segments;
}

// A parenthesized name is looked up as an extension by its full name, without the parentheses, in
// the generated pool. It is accepted only if it extends this very type, so an extension of another
// message is null here. Any other name is an ordinary field of the type.
const FieldDescriptor* FindField(const Descriptor& type,
                                 const std::string& name) {
  if (!name.empty() && name.front() == '(') {
    const FieldDescriptor* extension =
        DescriptorPool::generated_pool()->FindExtensionByName(
            name.substr(1, name.size() - 2));
    if (extension == nullptr || extension->containing_type() != &type) {
      return nullptr;
    }
    return extension;
  }
  return type.FindFieldByName(name);
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Text of an integer for comparison with a JSON number or string.
std::string ExpectedIntegerText(const Json::Value& expected) {
  // A string is taken verbatim, so "007" never equals a stored 7. Numbers are rendered in decimal
  // to match ActualText's std::to_string.
  if (expected.isString()) return expected.asString();
  if (expected.isUInt64()) return std::to_string(expected.asUInt64());
  if (expected.isInt64()) return std::to_string(expected.asInt64());
  return expected.toStyledString();
}

// Renders the element at index (when index >= 0) or the singular value as text. Integers are
// decimal, and floats go through to_string, so 0.1f gives "0.100000". Bools become true or false,
// and enums their value name, or the number when the number has no name. Bytes become "hex:" plus
// EncodeHex, strings stay raw, and messages use ShortDebugString. Both the comparison and the
// mismatch reports use this text.
std::string ActualText(const Message& message, const FieldDescriptor& field,
                       int index) {
  const Reflection& reflection = *message.GetReflection();
  const bool repeated = index >= 0;
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(
          repeated ? reflection.GetRepeatedInt32(message, &field, index)
                   : reflection.GetInt32(message, &field));
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(
          repeated ? reflection.GetRepeatedInt64(message, &field, index)
                   : reflection.GetInt64(message, &field));
    case FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(
          repeated ? reflection.GetRepeatedUInt32(message, &field, index)
                   : reflection.GetUInt32(message, &field));
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(
          repeated ? reflection.GetRepeatedUInt64(message, &field, index)
                   : reflection.GetUInt64(message, &field));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return std::to_string(
          repeated ? reflection.GetRepeatedFloat(message, &field, index)
                   : reflection.GetFloat(message, &field));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return std::to_string(
          repeated ? reflection.GetRepeatedDouble(message, &field, index)
                   : reflection.GetDouble(message, &field));
    case FieldDescriptor::CPPTYPE_BOOL:
      return (repeated ? reflection.GetRepeatedBool(message, &field, index)
                       : reflection.GetBool(message, &field))
                 ? "true"
                 : "false";
    case FieldDescriptor::CPPTYPE_ENUM: {
      const int number =
          repeated ? reflection.GetRepeatedEnumValue(message, &field, index)
                   : reflection.GetEnumValue(message, &field);
      const auto* value = field.enum_type()->FindValueByNumber(number);
      return value != nullptr ? value->name() : std::to_string(number);
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      const std::string text =
          repeated ? reflection.GetRepeatedString(message, &field, index)
                   : reflection.GetString(message, &field);
      return field.type() == FieldDescriptor::TYPE_BYTES
                 ? "hex:" + EncodeHex(text)
                 : text;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
      const Message& inner =
          repeated ? reflection.GetRepeatedMessage(message, &field, index)
                   : reflection.GetMessage(message, &field);
      return inner.ShortDebugString();
    }
  }
  // Reached only for a cpp type outside the cases above.
  return "";
}

}  // namespace

// Compares one value of a field, the element at index for a repeated field, with a JSON
// expectation. Floats and doubles compare by bits: a string expectation is parsed with strtof or
// strtod, so "nan" or "inf" can be given, and a number comes through asDouble. Integers compare as
// decimal text, and enums accept either the number or the value name. Strings and messages match
// only a JSON string equal to the rendered text, so a bytes field expects "hex:..." and a message
// its short debug string.
std::optional<std::string> CheckFieldValue(const Message& message,
                                           const FieldDescriptor& field,
                                           int index,
                                           const Json::Value& expected) {
  const Reflection& reflection = *message.GetReflection();
  const std::string found = ActualText(message, field, index);
  const std::string where = field.full_name();
  // Every report names the field's full name, the text found and the text wanted.
  auto mismatch = [&](const std::string& wanted) -> std::optional<std::string> {
    return where + " reads " + Quote(found) + ", expected " + Quote(wanted);
  };

  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_FLOAT: {
      const float value =
          index >= 0 ? reflection.GetRepeatedFloat(message, &field, index)
                     : reflection.GetFloat(message, &field);
      // Parsing straight to float, or narrowing the double, gives the value a float field would
      // store: 0.1 becomes the float nearest 0.1 and matches a stored 0.1f bit for bit.
      const float wanted = expected.isString()
                               ? std::strtof(expected.asCString(), nullptr)
                               : static_cast<float>(expected.asDouble());
      if (SameBits(value, wanted)) return std::nullopt;
      return mismatch(expected.isString() ? expected.asString()
                                          : std::to_string(wanted));
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      const double value =
          index >= 0 ? reflection.GetRepeatedDouble(message, &field, index)
                     : reflection.GetDouble(message, &field);
      const double wanted = expected.isString()
                                ? std::strtod(expected.asCString(), nullptr)
                                : expected.asDouble();
      if (SameBits(value, wanted)) return std::nullopt;
      return mismatch(std::to_string(wanted));
    }
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64: {
      const std::string wanted = ExpectedIntegerText(expected);
      if (found == wanted) return std::nullopt;
      return mismatch(wanted);
    }
    case FieldDescriptor::CPPTYPE_BOOL: {
      const std::string wanted = expected.asBool() ? "true" : "false";
      if (!expected.isBool()) return mismatch("a JSON bool");
      if (found == wanted) return std::nullopt;
      return mismatch(wanted);
    }
    case FieldDescriptor::CPPTYPE_ENUM: {
      const int number =
          index >= 0 ? reflection.GetRepeatedEnumValue(message, &field, index)
                     : reflection.GetEnumValue(message, &field);
      // For an enum value 2 named B, either 2 or "B" matches.
      if (expected.isIntegral() && expected.asInt() == number)
        return std::nullopt;
      if (expected.isString() && expected.asString() == found)
        return std::nullopt;
      return mismatch(expected.isString() ? expected.asString()
                                          : ExpectedIntegerText(expected));
    }
    case FieldDescriptor::CPPTYPE_STRING:
    case FieldDescriptor::CPPTYPE_MESSAGE:
      if (expected.isString() && expected.asString() == found)
        return std::nullopt;
      return mismatch(expected.isString() ? expected.asString()
                                          : expected.toStyledString());
  }
  // Reached only for a cpp type outside the cases above, and treated as a match.
  return std::nullopt;
}

// Checks one reading of a message against its expected JSON value. "initialized" compares
// IsInitialized, and "unknown_fields" compares the count of unknown fields. Any other path may
// start with a kind and a colon. "case:" names a oneof and expects the name of its set field, or
// "" when none is set. "has:" expects HasField, and "size:" expects the element count. Without a
// kind, the value itself is compared.
std::optional<std::string> CheckReading(const Message& message,
                                        const std::string& path,
                                        const Json::Value& expected) {
  if (path == "initialized") {
    if (message.IsInitialized() == expected.asBool()) return std::nullopt;
    return std::string("initialized expected ") +
           (expected.asBool() ? "true" : "false");
  }
  if (path == "unknown_fields") {
    const int count =
        message.GetReflection()->GetUnknownFields(message).field_count();
    if (count == expected.asInt()) return std::nullopt;
    return "unknown fields: " + std::to_string(count) + ", expected " +
           std::to_string(expected.asInt());
  }

  std::string kind;
  std::string field_path = path;
  // The first colon splits off the kind unless the path begins with '(', in which case the whole
  // path is the field path.
  if (const size_t colon = path.find(':');
      colon != std::string::npos && path.front() != '(') {
    kind = path.substr(0, colon);
    field_path = path.substr(colon + 1);
  }
  const auto segments = SplitPath(field_path);
  if (!segments.has_value()) return "malformed path " + path;

  // Walk to the message that holds the last segment.
  const Message* holder = &message;
  // Every segment but the last must be a message field. A repeated one needs an index within its
  // size. A singular one is read with GetMessage even when unset, which yields the default
  // instance, so readings below an unset message see defaults.
  for (size_t i = 0; i + 1 < segments->size(); ++i) {
    const Segment& segment = (*segments)[i];
    const FieldDescriptor* field =
        FindField(*holder->GetDescriptor(), segment.name);
    if (field == nullptr ||
        field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
      return path + ": no message field " + segment.name;
    }
    const Reflection& reflection = *holder->GetReflection();
    if (field->is_repeated()) {
      if (segment.index < 0 ||
          segment.index >= reflection.FieldSize(*holder, field)) {
        return path + ": no element " + std::to_string(segment.index);
      }
      holder = &reflection.GetRepeatedMessage(*holder, field, segment.index);
    } else {
      holder = &reflection.GetMessage(*holder, field);
    }
  }
  const Segment& last = segments->back();
  const Reflection& reflection = *holder->GetReflection();

  // For "case" the last segment names a oneof, not a field, so it is resolved before the field
  // lookup below.
  if (kind == "case") {
    const auto* oneof = holder->GetDescriptor()->FindOneofByName(last.name);
    if (oneof == nullptr) return path + ": no oneof " + last.name;
    const FieldDescriptor* set =
        reflection.GetOneofFieldDescriptor(*holder, oneof);
    const std::string found = set != nullptr ? set->name() : "";
    if (found == expected.asString()) return std::nullopt;
    return path + " is " + Quote(found) + ", expected " +
           Quote(expected.asString());
  }

  const FieldDescriptor* field = FindField(*holder->GetDescriptor(), last.name);
  if (field == nullptr) return path + ": no field " + last.name;
  if (kind == "has") {
    if (reflection.HasField(*holder, field) == expected.asBool())
      return std::nullopt;
    return path + std::string(" expected ") +
           (expected.asBool() ? "true" : "false");
  }
  if (kind == "size") {
    const int size = reflection.FieldSize(*holder, field);
    if (size == expected.asInt()) return std::nullopt;
    return path + " is " + std::to_string(size) + ", expected " +
           std::to_string(expected.asInt());
  }
  // An unknown kind is refused only after the path was walked and its field found, so a bad path
  // is reported first.
  if (!kind.empty()) return "unknown reading kind " + kind;

  // A plain reading of a repeated field needs an index within range. A singular field ignores any
  // given index and is read with -1.
  if (field->is_repeated()) {
    if (last.index < 0 || last.index >= reflection.FieldSize(*holder, field)) {
      return path + ": no element " + std::to_string(last.index);
    }
  }
  return CheckFieldValue(*holder, *field,
                         field->is_repeated() ? last.index : -1, expected);
}

namespace {

// Applies one JSON value to a field, appending when the field is repeated and setting it
// otherwise. 64-bit integers, floats and doubles also accept a decimal string, so a 64-bit value
// beyond a double's exact range can still be written exactly. An enum takes a value name, where an
// unknown name fails, or a number. A message value must be an object and is applied by SetFields
// to a new element or to the mutable submessage.
std::optional<std::string> AddOrSetScalar(Message* message,
                                          const FieldDescriptor& field,
                                          const Json::Value& value) {
  const Reflection& reflection = *message->GetReflection();
  const bool repeated = field.is_repeated();
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      repeated ? reflection.AddInt32(message, &field, value.asInt())
               : reflection.SetInt32(message, &field, value.asInt());
      break;
    case FieldDescriptor::CPPTYPE_INT64: {
      const int64_t number = value.isString()
                                 ? std::strtoll(value.asCString(), nullptr, 10)
                                 : value.asInt64();
      repeated ? reflection.AddInt64(message, &field, number)
               : reflection.SetInt64(message, &field, number);
      break;
    }
    case FieldDescriptor::CPPTYPE_UINT32:
      repeated ? reflection.AddUInt32(message, &field, value.asUInt())
               : reflection.SetUInt32(message, &field, value.asUInt());
      break;
    case FieldDescriptor::CPPTYPE_UINT64: {
      const uint64_t number =
          value.isString() ? std::strtoull(value.asCString(), nullptr, 10)
                           : value.asUInt64();
      repeated ? reflection.AddUInt64(message, &field, number)
               : reflection.SetUInt64(message, &field, number);
      break;
    }
    case FieldDescriptor::CPPTYPE_FLOAT: {
      const float number = value.isString()
                               ? std::strtof(value.asCString(), nullptr)
                               : value.asFloat();
      repeated ? reflection.AddFloat(message, &field, number)
               : reflection.SetFloat(message, &field, number);
      break;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      const double number = value.isString()
                                ? std::strtod(value.asCString(), nullptr)
                                : value.asDouble();
      repeated ? reflection.AddDouble(message, &field, number)
               : reflection.SetDouble(message, &field, number);
      break;
    }
    case FieldDescriptor::CPPTYPE_BOOL:
      repeated ? reflection.AddBool(message, &field, value.asBool())
               : reflection.SetBool(message, &field, value.asBool());
      break;
    case FieldDescriptor::CPPTYPE_ENUM: {
      int number = 0;
      if (value.isString()) {
        const auto* named =
            field.enum_type()->FindValueByName(value.asString());
        if (named == nullptr)
          return field.full_name() + ": no value " + value.asString();
        number = named->number();
      } else {
        number = value.asInt();
      }
      repeated ? reflection.AddEnumValue(message, &field, number)
               : reflection.SetEnumValue(message, &field, number);
      break;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string text = value.asString();
      if (field.type() == FieldDescriptor::TYPE_BYTES &&
          text.compare(0, 4, "hex:") == 0) {
        const auto bytes = DecodeHex(std::string_view(text).substr(4));
        if (!bytes.has_value()) return field.full_name() + ": bad hex";
        text = *bytes;
      }
      repeated ? reflection.AddString(message, &field, text)
               : reflection.SetString(message, &field, text);
      break;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: {
      // A repeated element is added before its members are set, so a failure inside leaves a
      // partly filled element in the message.
      Message* inner = repeated ? reflection.AddMessage(message, &field)
                                : reflection.MutableMessage(message, &field);
      return SetFields(inner, value);
    }
  }
  return std::nullopt;
}

}  // namespace

// Sets fields from a JSON object whose member names are field names or parenthesized extension
// names. It stops at the first failure and returns it, and fields set before that stay set. For a
// repeated field, the array's elements are appended to any elements already there.
std::optional<std::string> SetFields(Message* message,
                                     const Json::Value& values) {
  if (!values.isObject()) return std::string("set expects an object");
  for (const std::string& name : values.getMemberNames()) {
    const FieldDescriptor* field = FindField(*message->GetDescriptor(), name);
    if (field == nullptr) return "no field " + name;
    const Json::Value& value = values[name];
    if (field->is_repeated()) {
      // A non-array for a repeated field is refused before any element is added.
      if (!value.isArray()) return name + " is repeated: give an array";
      for (const Json::Value& element : value) {
        if (auto fault = AddOrSetScalar(message, *field, element)) return fault;
      }
    } else if (auto fault = AddOrSetScalar(message, *field, value)) {
      return fault;
    }
  }
  return std::nullopt;
}

}  // namespace pelko::schema_conformance
