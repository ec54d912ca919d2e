/*
 * Compares a built protobuf FileDescriptor with a JSON expectation record and returns one readable
 * line per difference, or an empty list when they agree. CompareFileWithExpectation checks the
 * file's own members, then walks its messages, enums, extensions and services. Messages recurse
 * into fields, nested messages and enums, and every step adds its lines through one Comparison
 * that points at the caller's vector. Named lists are first compared as joined names, then each
 * expected item is compared with the descriptor of the same name, so a missing declaration costs
 * one line and the walk goes on. NarrowExpectationToStage and CorrectExpectation return adjusted
 * copies of a record for a later comparison.
 */
#include "schemas/conformance/descriptor_expectations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

using protobuf::Descriptor;
using protobuf::EnumDescriptor;
using protobuf::FieldDescriptor;
using protobuf::FileDescriptor;
using protobuf::ServiceDescriptor;

// Writes the items as "[a, b]", and an empty list as "[]", so comparing two joined lists checks
// order and content in one line.
std::string Join(const std::vector<std::string>& items) {
  std::string joined = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += items[i];
  }
  return joined + "]";
}

// Reading a missing member of a const jsoncpp value gives null, which iterates as empty, so an
// absent list gives no strings.
std::vector<std::string> Strings(const Json::Value& list) {
  std::vector<std::string> strings;
  for (const Json::Value& item : list) strings.push_back(item.asString());
  return strings;
}

// A set drops repeats and sorts its numbers, so reserved numbers compare without regard to order
// or duplicates.
std::set<int> Numbers(const Json::Value& list) {
  std::set<int> numbers;
  for (const Json::Value& item : list) numbers.insert(item.asInt());
  return numbers;
}

// Example: {7, 2} gives "[2, 7]".
std::string NumberList(const std::set<int>& numbers) {
  std::vector<std::string> items;
  for (int number : numbers) items.push_back(std::to_string(number));
  return Join(items);
}

const char* LabelName(FieldDescriptor::Label label) {
  switch (label) {
    case FieldDescriptor::LABEL_OPTIONAL:
      return "optional";
    case FieldDescriptor::LABEL_REQUIRED:
      return "required";
    case FieldDescriptor::LABEL_REPEATED:
      return "repeated";
  }
  // Reached only for a label outside the three cases, which then reads as "?".
  return "?";
}

// Collects mismatches under a path such as "haldo.ds.ExtendedStatus.status".
class Comparison {
 public:
  // The vector is not owned and must outlive the Comparison.
  explicit Comparison(std::vector<std::string>* mismatches)
      : mismatches_(mismatches) {}

  void Fail(const std::string& where, const std::string& what) {
    mismatches_->push_back(where + ": " + what);
  }

  // Both values must have the same type T, which is why callers wrap const char* results in
  // std::string before comparing them with a JSON string. The line reads "where: what expected X,
  // found Y".
  template <typename T>
  void Equal(const std::string& where, const std::string& what,
             const T& expected, const T& found) {
    if (!(expected == found)) {
      Fail(where,
           what + " expected " + Text(expected) + ", found " + Text(found));
    }
  }

 private:
  // Equal is used with these four types; each overload renders its value for the mismatch line.
  static std::string Text(const std::string& value) { return value; }
  static std::string Text(const char* value) { return value; }
  static std::string Text(bool value) { return value ? "true" : "false"; }
  static std::string Text(int value) { return std::to_string(value); }

  std::vector<std::string>* mismatches_;
};

// Default value of a field as the expectations data writes it.
bool DefaultMatches(const FieldDescriptor& field, const std::string& expected) {
  // Integer defaults compare as decimal text, so the record must write "-5" exactly, not "-05" or
  // "+5".
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(field.default_value_int32()) == expected;
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(field.default_value_int64()) == expected;
    case FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(field.default_value_uint32()) == expected;
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(field.default_value_uint64()) == expected;
    case FieldDescriptor::CPPTYPE_FLOAT: {
      // The text is parsed and the bits compared, so 0.0 and -0.0 differ, and a decimal such as
      // "0.1" matches only the float that strtof rounds it to.
      const float wanted = std::strtof(expected.c_str(), nullptr);
      const float found = field.default_value_float();
      return std::memcmp(&wanted, &found, sizeof found) == 0;
    }
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      const double wanted = std::strtod(expected.c_str(), nullptr);
      const double found = field.default_value_double();
      return std::memcmp(&wanted, &found, sizeof found) == 0;
    }
    case FieldDescriptor::CPPTYPE_BOOL:
      return (field.default_value_bool() ? "true" : "false") == expected;
    case FieldDescriptor::CPPTYPE_ENUM:
      // An enum default is written as the short name of its value.
      return field.default_value_enum()->name() == expected;
    case FieldDescriptor::CPPTYPE_STRING:
      return field.default_value_string() == expected;
    case FieldDescriptor::CPPTYPE_MESSAGE:
      // A message field has no default to write, so a "default" string on one always yields a
      // mismatch.
      return false;
  }
  // Reached only for a cpp_type outside the cases above.
  return false;
}

std::string TypeNameOf(const FieldDescriptor& field) {
  // Message and enum fields give their type's full name and scalars give "", which matches a
  // record that omits type_name.
  if (field.message_type() != nullptr) return field.message_type()->full_name();
  if (field.enum_type() != nullptr) return field.enum_type()->full_name();
  return "";
}

// The members that fields and extensions share.
void CompareFieldShape(Comparison& check, const std::string& where,
                       const FieldDescriptor& field,
                       const Json::Value& expected) {
  // A missing "number" reads as 0 through jsoncpp, so it never matches a real field number.
  check.Equal(where, "number", expected["number"].asInt(), field.number());
  check.Equal(where, "label", expected["label"].asString(),
              std::string(LabelName(field.label())));
  const std::string type =
      field.type() == FieldDescriptor::TYPE_GROUP ? "group" : field.type_name();
  check.Equal(where, "type", expected["type"].asString(), type);
  check.Equal(where, "type_name", expected.get("type_name", "").asString(),
              TypeNameOf(field));
  check.Equal(where, "deprecated", expected.get("deprecated", false).asBool(),
              field.options().deprecated());
  // An absent packed member skips this check instead of expecting false.
  if (expected.isMember("packed")) {
    check.Equal(where, "packed", expected["packed"].asBool(),
                field.is_packed());
  }

  const Json::Value& explicit_default = expected["default_explicit"];
  // default_explicit is checked only when it is a bool; any other value, or its absence, skips the
  // check.
  if (explicit_default.isBool()) {
    check.Equal(where, "explicit default", explicit_default.asBool(),
                field.has_default_value());
  }
  const Json::Value& default_value = expected["default"];
  // Only a string default is checked. The mismatch line names only the expected text, since the
  // found value's form depends on the field's type.
  if (default_value.isString() &&
      !DefaultMatches(field, default_value.asString())) {
    check.Fail(where, "default expected " + default_value.asString());
  }
  if (expected.isMember("default_pattern")) {
    // regex_search finds the pattern anywhere in the string default, so a whole-string match needs
    // anchors; a malformed pattern throws std::regex_error out of the comparison.
    const std::regex pattern(expected["default_pattern"].asString());
    if (!std::regex_search(field.default_value_string(), pattern)) {
      check.Fail(where, "default \"" + field.default_value_string() +
                            "\" does not match " +
                            expected["default_pattern"].asString());
    }
  }
}

void CompareField(Comparison& check, const FieldDescriptor& field,
                  const Json::Value& expected) {
  const std::string where = field.full_name();
  CompareFieldShape(check, where, field, expected);

  // real_containing_oneof leaves out the synthetic oneof of a proto3 optional field, so such a
  // field expects an empty or absent oneof.
  const auto* oneof = field.real_containing_oneof();
  check.Equal(where, "oneof", expected.get("oneof", "").asString(),
              oneof != nullptr ? oneof->name() : std::string());

  const Json::Value& map = expected["map"];
  // A map expectation is a two-item array of [key type, value type], and any other value means
  // "not a map". The two sides must agree that the field is a map before the entry types are
  // compared.
  check.Equal(where, "map", map.isArray(), field.is_map());
  if (map.isArray() && field.is_map()) {
    const Descriptor* entry = field.message_type();
    const FieldDescriptor* key = entry->map_key();
    const FieldDescriptor* value = entry->map_value();
    check.Equal(where, "map key", map[0].asString(),
                std::string(key->type_name()));
    // Message and enum map values compare by full name and scalars by type name, for example
    // ["string", "int32"].
    const std::string value_type =
        value->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE ||
                value->cpp_type() == FieldDescriptor::CPPTYPE_ENUM
            ? TypeNameOf(*value)
            : std::string(value->type_name());
    check.Equal(where, "map value", map[1].asString(), value_type);
  }
}

// Each list is compared twice. The joined names in declaration order give one line for any
// missing, extra or reordered item. Then each expected item is compared with every found
// descriptor of its name. Example: expected [A, B] and found [B, A] give "what expected [A, B],
// found [B, A]", and A and B are still compared in depth; an expected name that is not found gets
// no further line.
template <typename Descriptors, typename Compare>
void CompareNamedList(Comparison& check, const std::string& where,
                      const std::string& what, const Descriptors& found,
                      const Json::Value& expected, Compare compare) {
  std::vector<std::string> found_names;
  for (const auto* descriptor : found)
    found_names.push_back(descriptor->name());
  std::vector<std::string> expected_names;
  for (const Json::Value& item : expected) {
    expected_names.push_back(item["name"].asString());
  }
  check.Equal(where, what, Join(expected_names), Join(found_names));
  for (const Json::Value& item : expected) {
    const std::string name = item["name"].asString();
    for (const auto* descriptor : found) {
      if (descriptor->name() == name) compare(*descriptor, item);
    }
  }
}

// Message reserved ranges exclude their end: start 5, end 8 gives 5, 6 and 7.
std::set<int> ReservedNumbers(const Descriptor& message) {
  std::set<int> numbers;
  for (int i = 0; i < message.reserved_range_count(); ++i) {
    const auto* range = message.reserved_range(i);
    for (int n = range->start; n < range->end; ++n) numbers.insert(n);
  }
  return numbers;
}

// Enum reserved ranges include their end, unlike message ranges: start 5, end 8 gives 5 through 8.
std::set<int> ReservedNumbers(const EnumDescriptor& enumeration) {
  std::set<int> numbers;
  for (int i = 0; i < enumeration.reserved_range_count(); ++i) {
    const auto* range = enumeration.reserved_range(i);
    for (int n = range->start; n <= range->end; ++n) numbers.insert(n);
  }
  return numbers;
}

void CompareEnumValues(Comparison& check, const EnumDescriptor& enumeration,
                       const Json::Value& expected) {
  const std::string where = enumeration.full_name();
  const Json::Value& values = expected["values"];
  // value_order is "exact" when absent. "none" skips the order check, and any other value
  // positions only named values whose position_known is not false.
  const std::string order = expected.get("value_order", "exact").asString();

  // Multisets keep repeated numbers, so aliases that share a number must be listed as many times
  // as they are declared.
  std::multiset<int> expected_numbers;
  std::multiset<int> found_numbers;
  for (const Json::Value& value : values) {
    expected_numbers.insert(value["number"].asInt());
  }
  for (int i = 0; i < enumeration.value_count(); ++i) {
    found_numbers.insert(enumeration.value(i)->number());
  }
  if (expected_numbers != found_numbers) {
    check.Fail(where, "value numbers differ from the expected set");
  }

  // Each listed value: its name (unless the project names it) and marks.
  for (const Json::Value& value : values) {
    const int number = value["number"].asInt();
    const bool name_free = value.get("name_free", false).asBool();
    // A name_free value is looked up by number and reported under the enum's full name plus its
    // number, for example ".3", since its name is left to the project. A named value is looked up
    // by name, which is what makes the number check below meaningful.
    const auto* found =
        name_free ? enumeration.FindValueByNumber(number)
                  : enumeration.FindValueByName(value["name"].asString());
    const std::string value_where =
        where + "." +
        (name_free ? std::to_string(number) : value["name"].asString());
    if (found == nullptr) {
      check.Fail(value_where, "not declared");
      // An undeclared value skips its number and deprecated checks.
      continue;
    }
    check.Equal(value_where, "number", number, found->number());
    check.Equal(value_where, "deprecated",
                value.get("deprecated", false).asBool(),
                found->options().deprecated());
  }

  // Declaration order of the values whose position is known.
  if (order == "none") return;
  std::vector<std::string> expected_order;
  std::set<int> positioned;
  for (const Json::Value& value : values) {
    // Under "exact" every listed value is positioned, name_free values included.
    const bool positioned_value =
        order == "exact" || (!value.get("name_free", false).asBool() &&
                             value.get("position_known", true).asBool());
    if (!positioned_value) continue;
    positioned.insert(value["number"].asInt());
    expected_order.push_back(std::to_string(value["number"].asInt()));
  }
  std::vector<std::string> found_order;
  // The found order follows declaration and keeps only positioned numbers. Example: positioned {1,
  // 3} and declared 0, 1, 2, 3 give "[1, 3]", which is compared with the record's order of those
  // values.
  for (int i = 0; i < enumeration.value_count(); ++i) {
    const int number = enumeration.value(i)->number();
    if (positioned.count(number) != 0) {
      found_order.push_back(std::to_string(number));
    }
  }
  check.Equal(where, "value order", Join(expected_order), Join(found_order));
}

void CompareEnum(Comparison& check, const EnumDescriptor& enumeration,
                 const Json::Value& expected) {
  const std::string where = enumeration.full_name();
  check.Equal(where, "full name", expected["full_name"].asString(),
              enumeration.full_name());
  CompareEnumValues(check, enumeration, expected);
  // The record lists single numbers rather than ranges; both sides become sorted lists.
  check.Equal(where, "reserved", NumberList(Numbers(expected["reserved"])),
              NumberList(ReservedNumbers(enumeration)));
}

// Works for FileDescriptor and Descriptor alike, since both expose enum_type_count and enum_type.
template <typename Owner>
std::vector<const EnumDescriptor*> EnumsOf(const Owner& owner) {
  std::vector<const EnumDescriptor*> enums;
  for (int i = 0; i < owner.enum_type_count(); ++i) {
    enums.push_back(owner.enum_type(i));
  }
  return enums;
}

void CompareMessage(Comparison& check, const Descriptor& message,
                    const Json::Value& expected) {
  const std::string where = message.full_name();
  check.Equal(where, "full name", expected["full_name"].asString(),
              message.full_name());
  // map_entry defaults to false. Map entry messages are nested types, so a record must list them
  // among nested_messages with map_entry set to true.
  check.Equal(where, "map entry", expected.get("map_entry", false).asBool(),
              message.options().map_entry());
  check.Equal(where, "reserved", NumberList(Numbers(expected["reserved"])),
              NumberList(ReservedNumbers(message)));

  // fields_known false skips the whole field list; nested messages and enums are still compared.
  if (expected.get("fields_known", true).asBool()) {
    std::vector<const FieldDescriptor*> fields;
    for (int i = 0; i < message.field_count(); ++i) {
      fields.push_back(message.field(i));
    }
    CompareNamedList(
        check, where, "fields", fields, expected["fields"],
        [&](const FieldDescriptor& field, const Json::Value& item) {
          CompareField(check, field, item);
        });
  }

  std::vector<const Descriptor*> nested;
  for (int i = 0; i < message.nested_type_count(); ++i) {
    nested.push_back(message.nested_type(i));
  }
  CompareNamedList(check, where, "nested messages", nested,
                   expected["nested_messages"],
                   [&](const Descriptor& inner, const Json::Value& item) {
                     CompareMessage(check, inner, item);
                   });
  CompareNamedList(check, where, "enums", EnumsOf(message), expected["enums"],
                   [&](const EnumDescriptor& inner, const Json::Value& item) {
                     CompareEnum(check, inner, item);
                   });
}

// Extensions are compared by position, not by name, since a name may be left free.
void CompareExtensions(Comparison& check, const FileDescriptor& file,
                       const Json::Value& expected) {
  const std::string where = file.name();
  const Json::Value& extensions = expected["extensions"];
  check.Equal(where, "extension count", static_cast<int>(extensions.size()),
              file.extension_count());
  // After a count mismatch only the shorter prefix is compared: 3 expected and 2 declared check
  // the first two.
  const int count = std::min<int>(extensions.size(), file.extension_count());
  for (int i = 0; i < count; ++i) {
    const FieldDescriptor& extension = *file.extension(i);
    const Json::Value& item = extensions[i];
    const std::string extension_where = extension.full_name();
    // name_free skips only the name check; the extendee and the field shape are still checked.
    if (!item.get("name_free", false).asBool()) {
      check.Equal(extension_where, "name", item["name"].asString(),
                  extension.name());
    }
    check.Equal(extension_where, "extendee", item["extendee"].asString(),
                extension.containing_type()->full_name());
    CompareFieldShape(check, extension_where, extension, item);
  }
}

void CompareServices(Comparison& check, const FileDescriptor& file,
                     const Json::Value& expected) {
  std::vector<const ServiceDescriptor*> services;
  for (int i = 0; i < file.service_count(); ++i)
    services.push_back(file.service(i));
  // Services, and the methods within each, are matched by name with the same two-step list
  // comparison; a streaming flag reads false when it is absent.
  CompareNamedList(
      check, file.name(), "services", services, expected["services"],
      [&](const ServiceDescriptor& service, const Json::Value& item) {
        std::vector<const protobuf::MethodDescriptor*> methods;
        for (int i = 0; i < service.method_count(); ++i) {
          methods.push_back(service.method(i));
        }
        CompareNamedList(
            check, service.full_name(), "methods", methods, item["methods"],
            [&](const protobuf::MethodDescriptor& method,
                const Json::Value& wanted) {
              const std::string where = method.full_name();
              // Input and output types compare by full name, and method lines are located by the
              // method's full name.
              check.Equal(where, "input type", wanted["input_type"].asString(),
                          method.input_type()->full_name());
              check.Equal(where, "output type",
                          wanted["output_type"].asString(),
                          method.output_type()->full_name());
              check.Equal(where, "client streaming",
                          wanted["client_streaming"].asBool(),
                          method.client_streaming());
              check.Equal(where, "server streaming",
                          wanted["server_streaming"].asBool(),
                          method.server_streaming());
            });
      });
}

}  // namespace

std::vector<std::string> CompareFileWithExpectation(
    const FileDescriptor& file, const Json::Value& expected) {
  std::vector<std::string> mismatches;
  Comparison check(&mismatches);
  const std::string where = file.name();

  check.Equal(where, "package", expected["package"].asString(), file.package());
  check.Equal(where, "syntax", expected["syntax"].asString(),
              std::string(FileDescriptor::SyntaxName(file.syntax())));

  std::vector<std::string> imports;
  for (int i = 0; i < file.dependency_count(); ++i) {
    imports.push_back(file.dependency(i)->name());
  }
  std::vector<std::string> expected_imports = Strings(expected["dependencies"]);
  // For unordered imports both sides are sorted first, so only which imports appear is compared; a
  // repeated import still counts.
  if (!expected.get("dependencies_ordered", true).asBool()) {
    std::sort(imports.begin(), imports.end());
    std::sort(expected_imports.begin(), expected_imports.end());
  }
  check.Equal(where, "imports", Join(expected_imports), Join(imports));

  std::vector<const Descriptor*> messages;
  for (int i = 0; i < file.message_type_count(); ++i) {
    messages.push_back(file.message_type(i));
  }
  CompareNamedList(check, where, "messages", messages, expected["messages"],
                   [&](const Descriptor& message, const Json::Value& item) {
                     CompareMessage(check, message, item);
                   });
  CompareNamedList(
      check, where, "enums", EnumsOf(file), expected["enums"],
      [&](const EnumDescriptor& enumeration, const Json::Value& item) {
        CompareEnum(check, enumeration, item);
      });
  // Extensions and services come last; the lines appear in the order of these calls.
  CompareExtensions(check, file, expected);
  CompareServices(check, file, expected);
  return mismatches;
}

// Builds the record for an intermediate stage. Imports are replaced by the stage's list, or by
// none when it is absent. Top-level messages and enums keep only the names the stage lists, in the
// record's order. Extensions and services are emptied, so the stage expects none. Example: stage
// messages ["B"] with record messages A, B, C keep only B.
Json::Value NarrowExpectationToStage(const Json::Value& expected,
                                     const Json::Value& stage) {
  Json::Value narrowed = expected;
  narrowed["dependencies"] = stage.get("dependencies", Json::arrayValue);
  for (const char* kind : {"messages", "enums"}) {
    const std::vector<std::string> kept = Strings(stage[kind]);
    Json::Value declarations(Json::arrayValue);
    for (const Json::Value& item : expected[kind]) {
      if (std::find(kept.begin(), kept.end(), item["name"].asString()) !=
          kept.end()) {
        declarations.append(item);
      }
    }
    narrowed[kind] = declarations;
  }
  narrowed["extensions"] = Json::arrayValue;
  narrowed["services"] = Json::arrayValue;
  return narrowed;
}

namespace {

// The record of the message that `path` ("Outer.Inner") names among
// `messages`, or null when there is none.
Json::Value* FindMessageRecord(Json::Value& messages, const std::string& path) {
  // Splits at the first dot and recurses into nested_messages with the rest, so "Outer.Inner"
  // looks for Inner inside Outer. Only the first record named `head` is followed; if the path
  // fails below it, null is returned without trying a later record of that name.
  const size_t dot = path.find('.');
  const std::string head = path.substr(0, dot);
  for (Json::Value& message : messages) {
    if (message["name"].asString() != head) continue;
    if (dot == std::string::npos) return &message;
    return FindMessageRecord(message["nested_messages"], path.substr(dot + 1));
  }
  return nullptr;
}

void CorrectFieldRecords(Json::Value& record, const Json::Value& fields) {
  // Each key is a field path such as "Outer.Inner.field", where the last dot separates the message
  // path from the field name. Keys with no dot, or naming no message record, are skipped without a
  // mismatch line.
  for (const std::string& path : fields.getMemberNames()) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) continue;
    Json::Value* message =
        FindMessageRecord(record["messages"], path.substr(0, dot));
    if (message == nullptr) continue;
    for (Json::Value& field : (*message)["fields"]) {
      if (field["name"].asString() != path.substr(dot + 1)) continue;
      const Json::Value& members = fields[path];
      for (const std::string& member : members.getMemberNames()) {
        // Each member the correction names is overwritten or added, and members it does not name
        // keep their values; every field record of that name in the message is corrected.
        field[member] = members[member];
      }
    }
  }
}

}  // namespace

Json::Value CorrectExpectation(const Json::Value& expected,
                               const Json::Value& correction) {
  Json::Value corrected = expected;
  CorrectFieldRecords(corrected, correction["fields"]);
  // message_order rebuilds the top-level message list in the listed order: a message that is not
  // listed is dropped, and a name listed twice appears twice.
  if (correction.isMember("message_order")) {
    Json::Value messages(Json::arrayValue);
    for (const std::string& name : Strings(correction["message_order"])) {
      for (const Json::Value& item : expected["messages"]) {
        if (item["name"].asString() == name) messages.append(item);
      }
    }
    corrected["messages"] = messages;
  }
  return corrected;
}

}  // namespace pelko::schema_conformance
