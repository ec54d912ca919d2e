// Each built schema file against its record in the schema expectations.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cctype>
#include <map>
#include <string>

#include "schemas/conformance/built_schema_files.h"
#include "schemas/conformance/descriptor_expectations.h"
#include "schemas/conformance/json_file.h"
#include "schemas/conformance/library_names.h"
#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

// Each file is parsed once per process and cached by path. The map is never freed, so references
// handed out stay valid for every test. A load fault is reported only by the test that triggers
// the first load. Later calls return the cached entry silently. Library names are expanded once,
// before any caller sees the value.
const Json::Value& LoadOrDie(const char* path) {
  static auto* const loaded = new std::map<std::string, Json::Value>();
  auto [entry, inserted] = loaded->try_emplace(path);
  if (inserted) {
    std::string error;
    if (!LoadJsonFile(path, &entry->second, &error)) {
      ADD_FAILURE() << error;
    }
    ExpandLibraryNames(&entry->second);
  }
  return entry->second;
}

class SchemaConformanceTest : public testing::TestWithParam<std::string> {};

TEST_P(SchemaConformanceTest, FileMatchesItsExpectation) {
  const std::string& import_path = GetParam();
  // Only the "files" member is used: an object keyed by import path.
  const Json::Value& expectations =
      LoadOrDie(PELKO_SCHEMA_EXPECTATIONS)["files"];
  const Json::Value& stages = LoadOrDie(PELKO_STAGED_SCHEMA_FILES);
  const Json::Value& corrections = LoadOrDie(PELKO_EXPECTATION_CORRECTIONS);
  ASSERT_TRUE(expectations.isMember(import_path))
      << "no expectation for " << import_path;

  const auto* file =
      protobuf::DescriptorPool::generated_pool()->FindFileByName(import_path);
  ASSERT_NE(file, nullptr);

  // Corrections are applied before the expectation is narrowed to a stage. A file with no
  // correction entry passes a null value, since indexing a const JsonCpp value with a missing key
  // yields null.
  Json::Value expected =
      CorrectExpectation(expectations[import_path], corrections[import_path]);
  if (stages.isMember(import_path)) {
    expected = NarrowExpectationToStage(expected, stages[import_path]);
  }
  // Each mismatch is reported separately, so one run lists every difference for the file.
  for (const std::string& mismatch :
       CompareFileWithExpectation(*file, expected)) {
    ADD_FAILURE() << mismatch;
  }
}

// Test names may hold only letters, digits and underscores. For example, "a/b.proto" becomes
// "a_b_proto".
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param)
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(BuiltFiles, SchemaConformanceTest,
                         testing::ValuesIn(BuiltSchemaFiles()), TestName);

}  // namespace
}  // namespace pelko::schema_conformance
