// Every schema file is in the generated pool as soon as the binary is loaded:
// nothing here names or touches a generated class.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "schemas/conformance/built_schema_files.h"
#include "schemas/conformance/json_file.h"
#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

bool IsInGeneratedPool(const std::string& import_path) {
  return protobuf::DescriptorPool::generated_pool()->FindFileByName(
             import_path) != nullptr;
}

TEST(SchemaRegistrationTest, EveryBuiltFileIsInTheGeneratedPoolAtLoad) {
  ASSERT_FALSE(BuiltSchemaFiles().empty());
  for (const std::string& import_path : BuiltSchemaFiles()) {
    EXPECT_TRUE(IsInGeneratedPool(import_path)) << import_path;
  }
}

// The expectations list every schema file of the system.
TEST(SchemaRegistrationTest, EverySchemaFileOfTheSystemIsInTheGeneratedPool) {
  Json::Value expectations;
  std::string error;
  ASSERT_TRUE(LoadJsonFile(PELKO_SCHEMA_EXPECTATIONS, &expectations, &error))
      << error;
  const Json::Value& files = expectations["files"];
  ASSERT_FALSE(files.empty());
  for (const std::string& import_path : files.getMemberNames()) {
    EXPECT_TRUE(IsInGeneratedPool(import_path)) << import_path;
  }
}

}  // namespace
}  // namespace pelko::schema_conformance
