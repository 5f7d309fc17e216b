/*
 * Checks CommandArgs, which reads one typed argument at a time from a command's JSON arguments. On
 * failure it returns text that names the key, the command and the problem. Each accessor is tried
 * with accepted and refused inputs, and the exact error text is compared, so the wording of each
 * message is fixed by these tables.
 */
#include "lib/commands/command_args.hpp"

#include <gtest/gtest.h>

namespace bm {
namespace {

// Parses test JSON, which is assumed to be valid.
boost::json::value args(std::string_view text) { return json::parse(text).value(); }

TEST(CommandArgs, MissingRequiredKeyNamesKeyAndCommand) {
  CommandArgs a("load_map", args("{}"));
  auto r = a.text("id");
  ASSERT_FALSE(r);
  // The command name appears twice, once in the prefix and again in the reason.
  EXPECT_EQ(r.error(), "invalid args `id` for command `load_map`: command load_map missing required key id");
}

// One input and the error it must produce; an empty error means the value is accepted.
struct TypeCase {
  const char* json;
  const char* error;  // "" when accepted
};

TEST(CommandArgs, IntegerAcceptsSigned64BitOnly) {
  // 9223372036854775807 is the largest signed 64-bit value and is accepted. One more is refused as
  // an invalid value rather than an invalid type, and a float, a string or null is refused by
  // type.
  const TypeCase cases[] = {
      {R"({"ts":-5})", ""},
      {R"({"ts":9223372036854775807})", ""},
      {R"({"ts":1.5})",
       "invalid args `ts` for command `read_version`: invalid type: floating point `1.5`, expected i64"},
      {R"({"ts":"15"})",
       "invalid args `ts` for command `read_version`: invalid type: string \"15\", expected i64"},
      {R"({"ts":9223372036854775808})",
       "invalid args `ts` for command `read_version`: invalid value: integer `9223372036854775808`, expected "
       "i64"},
      {R"({"ts":null})", "invalid args `ts` for command `read_version`: invalid type: null, expected i64"},
  };
  for (const auto& c : cases) {
    auto r = CommandArgs("read_version", args(c.json)).integer("ts");
    // Comparing the error text, or an empty string on success, lets one table check both outcomes.
    EXPECT_EQ(r ? "" : r.error(), c.error) << c.json;
  }
  // A negative value comes back as its number.
  EXPECT_EQ(CommandArgs("read_version", args(R"({"ts":-5})")).integer("ts").value(), -5);
}

TEST(CommandArgs, TextRefusesOtherKinds) {
  // Only a JSON string counts as text. Numbers, booleans, arrays, objects and null each get their
  // own type word in the error.
  const TypeCase cases[] = {
      {R"({"id":"회의"})", ""},
      {R"({"id":5})",
       "invalid args `id` for command `load_map`: invalid type: integer `5`, expected a string"},
      {R"({"id":true})",
       "invalid args `id` for command `load_map`: invalid type: boolean `true`, expected a string"},
      {R"({"id":[]})", "invalid args `id` for command `load_map`: invalid type: sequence, expected a string"},
      {R"({"id":{}})", "invalid args `id` for command `load_map`: invalid type: map, expected a string"},
      {R"({"id":null})", "invalid args `id` for command `load_map`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = CommandArgs("load_map", args(c.json)).text("id");
    EXPECT_EQ(r ? "" : r.error(), c.error) << c.json;
  }
}

TEST(CommandArgs, OptionalTextTreatsMissingAndNullAlike) {
  // An absent key and null both give an empty optional, not an error.
  for (const char* j : {"{}", R"({"markdown":null})"}) {
    auto r = CommandArgs("create_map", args(j)).text_or_null("markdown");
    ASSERT_TRUE(r) << j;
    EXPECT_FALSE(r->has_value()) << j;
  }
  auto given = CommandArgs("create_map", args(R"({"markdown":"# a"})")).text_or_null("markdown");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->value(), "# a");
  // A value of another type is still an error.
  auto wrong = CommandArgs("create_map", args(R"({"markdown":1})")).text_or_null("markdown");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "invalid args `markdown` for command `create_map`: invalid type: integer `1`, expected a string");
}

TEST(CommandArgs, BytesAreIntegersFrom0To255) {
  // Bytes come from an array of integers, each within 0 to 255.
  auto ok = CommandArgs("write_binary_file", args(R"({"bytes":[0,127,255]})")).bytes("bytes");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (std::vector<std::uint8_t>{0, 127, 255}));
  // 256 and -1 are out of range, so they are invalid values. 1.0 is the wrong kind, so it is an
  // invalid type. A string is refused because a sequence is required.
  const TypeCase cases[] = {
      {R"({"bytes":[256]})",
       "invalid args `bytes` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
      {R"({"bytes":[-1]})",
       "invalid args `bytes` for command `write_binary_file`: invalid value: integer `-1`, expected u8"},
      {R"({"bytes":[1.0]})",
       "invalid args `bytes` for command `write_binary_file`: invalid type: floating point `1.0`, expected "
       "u8"},
      {R"({"bytes":"AAE="})",
       "invalid args `bytes` for command `write_binary_file`: invalid type: string \"AAE=\", expected a "
       "sequence"},
  };
  for (const auto& c : cases) {
    auto r = CommandArgs("write_binary_file", args(c.json)).bytes("bytes");
    EXPECT_EQ(r ? "" : r.error(), c.error) << c.json;
  }
}

TEST(CommandArgs, OptionalTextList) {
  // Null gives an empty optional.
  auto none = CommandArgs("ai_cli_chat", args(R"({"images":null})")).texts_or_null("images");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  auto list = CommandArgs("ai_cli_chat", args(R"({"images":["a","b"]})")).texts_or_null("images");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->value(), (std::vector<std::string>{"a", "b"}));
  // One bad element refuses the whole list, and the error names that element.
  auto wrong = CommandArgs("ai_cli_chat", args(R"({"images":["a",2]})")).texts_or_null("images");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "invalid args `images` for command `ai_cli_chat`: invalid type: integer `2`, expected a string");
}

TEST(CommandArgs, AnyJsonValuePassesUnchanged) {
  // Any JSON comes back as given, with key order kept: b stays before a.
  auto v = CommandArgs("save_map", args(R"({"mindMap":{"b":1,"a":[null]}})")).value("mindMap");
  ASSERT_TRUE(v);
  EXPECT_EQ(json::compact(*v), R"({"b":1,"a":[null]})");
  // Null comes back as a null value rather than being treated as a missing key.
  auto null_value = CommandArgs("save_map", args(R"({"mindMap":null})")).value("mindMap");
  ASSERT_TRUE(null_value);
  EXPECT_TRUE(null_value->is_null());
}

}  // namespace
}  // namespace bm
