/*
 * Checks that ExpandLibraryNames turns short library file and type names into names the generated
 * pool resolves, while other paths and strings stay unchanged.
 */
#include "schemas/conformance/library_names.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

#include "schemas/protobuf.h"

namespace pelko::schema_conformance {
namespace {

TEST(LibraryNamesTest, ShortNamesBecomeTheNamesTheLibraryRegisters) {
  Json::Value value(Json::objectValue);
  value["dependencies"].append("protobuf/descriptor.proto");
  value["dependencies"].append("apps/haldo/dataservice/proto/status.proto");
  value["extensions"][0]["extendee"] = "protobuf.FieldOptions";
  // "protobuf" lacks the trailing dot of the type prefix, so it must survive unchanged, as the
  // last expectation checks.
  value["extensions"][0]["name"] = "protobuf";
  ExpandLibraryNames(&value);

  const auto* pool = protobuf::DescriptorPool::generated_pool();
  // The check is a pool lookup rather than a spelled-out name, so it holds whatever directory the
  // library registers its files under.
  EXPECT_NE(pool->FindFileByName(value["dependencies"][0].asString()), nullptr)
      << value["dependencies"][0].asString();
  EXPECT_EQ(value["dependencies"][1].asString(),
            "apps/haldo/dataservice/proto/status.proto");
  EXPECT_EQ(pool->FindMessageTypeByName(
                value["extensions"][0]["extendee"].asString()),
            protobuf::FieldOptions::descriptor());
  EXPECT_EQ(value["extensions"][0]["name"].asString(), "protobuf");
}

}  // namespace
}  // namespace pelko::schema_conformance
