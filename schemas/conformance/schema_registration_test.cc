// Every schema file is in the generated pool as soon as the binary is loaded:
// nothing here names or touches a generated class.

#include <gtest/gtest.h>

#include "schemas/conformance/built_schema_files.h"
#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

TEST(SchemaRegistrationTest, EveryBuiltFileIsInTheGeneratedPoolAtLoad) {
  ASSERT_FALSE(BuiltSchemaFiles().empty());
  for (const std::string& import_path : BuiltSchemaFiles()) {
    EXPECT_NE(protobuf::DescriptorPool::generated_pool()->FindFileByName(
                  import_path),
              nullptr)
        << import_path;
  }
}

}  // namespace
}  // namespace pelko::schema_conformance
