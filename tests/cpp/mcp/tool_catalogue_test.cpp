/*
 * Pins the tool catalogue that tools/list returns. A fixture file holds the expected list byte for
 * byte, and further tests spell out the rules behind it: tool order, key order in each tool,
 * schema and property, the layout enum shared by two arguments, and the escaping in one
 * description. keys_of, tool_named and property read the catalogue in place, so key order is
 * observed as stored.
 */
#include "mcp/tool_registry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;

std::vector<std::string> keys_of(const bj::object& o) {
  std::vector<std::string> keys;
  // Keys are collected in the object's stored order, which is what the key-order checks compare.
  for (const auto& kv : o) keys.emplace_back(kv.key());
  return keys;
}

const bj::object& tool_named(std::string_view name) {
  // Linear search by name; a missing tool records a failure and returns a static empty object, so
  // the caller gets a valid reference and its next at() call throws, which also fails the test.
  for (const auto& tool : tool_catalogue()) {
    if (tool.at("name").as_string() == name) return tool.as_object();
  }
  ADD_FAILURE() << "no tool " << name;
  static const bj::object none;
  return none;
}

const bj::object& property(std::string_view tool, std::string_view name) {
  // Each at() throws if the tool, its schema or the property is absent, and gtest reports the
  // exception as a failure.
  return tool_named(tool).at("inputSchema").at("properties").at(name).as_object();
}

// The expected `tools/list` result, written by hand: every text, key and key order byte for byte.
TEST(ToolCatalogue, MatchesTheExpectedListByteForByte) {
  // BM_TEST_FIXTURES is a macro holding the fixtures folder; the file is read in binary, then
  // parsed and compacted, so only content and key order are compared and not the fixture's
  // whitespace.
  std::ifstream file(BM_TEST_FIXTURES "/mcp/tools.json", std::ios::binary);
  ASSERT_TRUE(file) << "fixture missing";
  std::stringstream text;
  text << file.rdbuf();
  auto expected = bm::json::parse(text.str());
  ASSERT_TRUE(expected.ok()) << expected.error();
  EXPECT_EQ(bm::json::compact(tool_catalogue()), bm::json::compact(expected->at("tools")));
}

TEST(ToolCatalogue, ElevenToolsInFixedOrderWithKeysInOrder) {
  const std::vector<std::string> names = {"list_maps",   "create_map",   "read_map",    "add_nodes",
                                          "update_node", "move_node",    "delete_node", "replace_map",
                                          "set_layout",  "search_nodes", "open_map"};
  const auto& tools = tool_catalogue();
  ASSERT_EQ(tools.size(), names.size());
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const auto& tool = tools[i].as_object();
    EXPECT_EQ(tool.at("name").as_string(), names[i]);
    EXPECT_EQ(keys_of(tool), (std::vector<std::string>{"name", "description", "inputSchema"}));
    // `required` sits between `properties` and `additionalProperties`, and only when not empty.
    const auto& schema = tool.at("inputSchema").as_object();
    const auto schema_keys = keys_of(schema);
    // Every schema starts with type and then properties, and ends with additionalProperties set to
    // false, which forbids arguments beyond the listed ones.
    EXPECT_EQ(schema_keys.front(), "type");
    EXPECT_EQ(schema_keys[1], "properties");
    EXPECT_EQ(schema_keys.back(), "additionalProperties");
    EXPECT_EQ(schema.at("additionalProperties"), bj::value(false));
    if (const auto* required = schema.if_contains("required")) {
      // An empty required array is never emitted: a tool with no required argument has no required
      // key at all, as list_maps and create_map show below.
      EXPECT_FALSE(required->as_array().empty());
    }
  }
}

TEST(ToolCatalogue, SchemasWithoutRequiredArguments) {
  EXPECT_EQ(bm::json::compact(tool_named("list_maps").at("inputSchema")),
            R"({"type":"object","properties":{},"additionalProperties":false})");
  EXPECT_FALSE(tool_named("create_map").at("inputSchema").as_object().contains("required"));
}

TEST(ToolCatalogue, LayoutNamesAreTheEnumOfBothLayoutArguments) {
  // The list order is the catalogue's order, and both layout properties use this one list, so
  // create_map and set_layout accept the same names.
  EXPECT_EQ(bm::json::compact(layout_names()),
            R"(["mindMap","logicalStructure","logicalStructureLeft","organizationStructure",)"
            R"("catalogOrganization","timeline","timeline2","verticalTimeline","fishbone","rightFishbone"])");
  EXPECT_EQ(property("create_map", "layout").at("enum"), bj::value(layout_names()));
  EXPECT_EQ(property("set_layout", "layout").at("enum"), bj::value(layout_names()));
}

TEST(ToolCatalogue, PropertyKeysFollowTheSchemaOrder) {
  EXPECT_EQ(keys_of(property("update_node", "tags")), (std::vector<std::string>{"type", "items"}));
  EXPECT_EQ(keys_of(property("update_node", "priority")),
            (std::vector<std::string>{"type", "minimum", "maximum", "description"}));
  EXPECT_EQ(keys_of(property("add_nodes", "texts")),
            (std::vector<std::string>{"type", "items", "description"}));
  EXPECT_EQ(keys_of(property("read_map", "format")),
            (std::vector<std::string>{"type", "enum", "description"}));
}

// The example outline in the description is one line: backslash and "n", escaped on the wire.
TEST(ToolCatalogue, CreateMapDescriptionHoldsBackslashNPairs) {
  const std::string description(tool_named("create_map").at("description").as_string());
  // The description holds no real newline; the backslash-n pair stays literal text, and compact
  // rendering escapes the backslash, so two backslashes precede the n on the wire.
  EXPECT_EQ(description.find('\n'), std::string::npos);
  EXPECT_NE(description.find("'# 카페 창업\\n## 시장 조사"), std::string::npos);
  EXPECT_NE(bm::json::compact(tool_named("create_map")).find(R"(창업\\n## 시장)"), std::string::npos);
}

}  // namespace
}  // namespace bm::mcp
