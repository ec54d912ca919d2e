// Runs every case of the wire-case tables in wire_cases/.

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "schemas/conformance/json_file.h"
#include "schemas/conformance/wire_case.h"

namespace pelko::schema_conformance {
namespace {

// Pairs a case's "name" with its whole JSON body. For an unreadable table, the body is the error
// text instead of an object.
struct NamedCase {
  std::string name;
  Json::Value body;
};

// Only .json files directly in the directory are tables. Sorting fixes the order, which directory
// iteration leaves unspecified. That keeps case order, and the index suffix in test names, stable
// between runs.
std::vector<NamedCase> LoadAllCases() {
  std::vector<std::filesystem::path> tables;
  for (const auto& entry :
       std::filesystem::directory_iterator(PELKO_WIRE_CASES_DIR)) {
    if (entry.path().extension() == ".json") tables.push_back(entry.path());
  }
  std::sort(tables.begin(), tables.end());

  std::vector<NamedCase> cases;
  for (const auto& table : tables) {
    Json::Value contents;
    std::string error;
    if (!LoadJsonFile(table.string(), &contents, &error)) {
      cases.push_back({"unreadable table " + table.filename().string(),
                       Json::Value(error)});
      continue;
    }
    // A table without "cases" contributes no cases.
    for (const Json::Value& wire_case : contents["cases"]) {
      cases.push_back({wire_case["name"].asString(), wire_case});
    }
  }
  return cases;
}

class WireCaseTest : public testing::TestWithParam<NamedCase> {};

TEST_P(WireCaseTest, Holds) {
  const NamedCase& wire_case = GetParam();
  // An unreadable table's body is a string, so this assertion fails with the load error as its
  // message.
  ASSERT_TRUE(wire_case.body.isObject()) << wire_case.body.asString();
  for (const std::string& mismatch : RunWireCase(wire_case.body)) {
    ADD_FAILURE() << mismatch;
  }
}

// Names must be unique across all tables, not just within one.
TEST(WireCaseTablesTest, CaseNamesAreUnique) {
  std::set<std::string> names;
  for (const NamedCase& wire_case : LoadAllCases()) {
    EXPECT_TRUE(names.insert(wire_case.name).second) << wire_case.name;
  }
}

std::string TestName(const testing::TestParamInfo<NamedCase>& info) {
  std::string name;
  for (char c : info.param.name) {
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  // The index keeps test names distinct even when sanitised names collide. For example, "a-b" and
  // "a.b" both become "a_b".
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Tables, WireCaseTest,
                         testing::ValuesIn(LoadAllCases()), TestName);

}  // namespace
}  // namespace pelko::schema_conformance
