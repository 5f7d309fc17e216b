/*
 * Tests the user-templates store in a temporary environment. get_user_templates gives an empty
 * array before any write. set_user_templates stores an array in templates.json in the config
 * folder and returns it unchanged. read_user_templates reports whether the file is damaged and
 * returns the records that are still whole. The first set over a damaged file keeps the old bytes
 * in a private copy beside it and returns that copy's path; a later set keeps nothing. The helpers
 * build damaged texts from three known records and list the files next to templates.json.
 */
#include "store/user_templates.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

TEST(UserTemplates, StoredAndReturnedWhole) {
  testing::TempEnv env;
  // With no file yet the templates read as an empty array.
  EXPECT_EQ(json::compact(get_user_templates()), "[]");
  const auto list = json::parse(R"([{"id":"u1","name":"회의","cat":"mine","createdAt":1}])").value();
  ASSERT_TRUE(set_user_templates(list).ok());
  // The file holds pretty JSON with a two-space indent and no final newline, and the non-ASCII
  // name is written as UTF-8 bytes, not as escapes.
  EXPECT_EQ(read_file(env.config() / "templates.json").value(),
            "[\n  {\n    \"id\": \"u1\",\n    \"name\": \"회의\",\n    \"cat\": \"mine\",\n    "
            "\"createdAt\": 1\n  }\n]");
  EXPECT_EQ(get_user_templates(), list);
  // An array is returned as it is, also with entries that are no template.
  const auto odd = json::parse(R"([1,{"id":"u2"},"x"])").value();
  ASSERT_TRUE(set_user_templates(odd).ok());
  EXPECT_EQ(get_user_templates(), odd);
}

// The file as the page writes it: three records, newest first.
const std::string kRecords[] = {
    R"({"id":"u3","name":"주간 회의","desc":"내가 만든 템플릿","cat":"mine","markdown":"# 주간 회의\n- {안건}"})",
    R"({"id":"u2","name":"독서 노트","cat":"mine","markdown":"# 책"})",
    R"({"id":"u1","name":"여행","cat":"mine","markdown":"# 여행"})",
};

// Parses each record and prints the array in the layout set_user_templates writes, so the damage
// cases can cut or patch the text at known places.
std::string pretty_list() {
  bj::array a;
  for (const std::string& r : kRecords) a.push_back(json::parse(r).value());
  return json::pretty(a);
}

// Replaces the first match only; when what is absent, find gives npos and replace throws, so every
// pattern used must occur in text.
std::string replaced(std::string text, std::string_view what, std::string_view with) {
  text.replace(text.find(what), what.size(), with);
  return text;
}

// Every entry in the config folder other than templates.json; the tests expect none or one, so
// directory order does not matter.
std::vector<fs::path> kept_files(const fs::path& config) {
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(config))
    if (e.path().filename() != "templates.json") kept.push_back(e.path());
  return kept;
}

// A damaged file gives the templates that are whole in it; the first write over it keeps it beside
// the new one, byte for byte and private, and says so; the next write keeps nothing more.
TEST(UserTemplates, ADamagedFileKeepsItsReadableTemplates) {
  const std::string list = pretty_list();
  struct Case {
    const char* what;
    std::string text;
    // For example, {0, 2} means the first and third records survive and the second is lost.
    std::vector<int> readable;  // indexes into kRecords
  };
  // Cuts are measured in bytes: a Hangul syllable is three bytes in UTF-8, so "cut short" ends
  // just after the first syllable of the second record's name, which leaves only the first record
  // whole. "cut short after two" stops before the third name, which leaves two records.
  const Case cases[] = {
      {"cut short", list.substr(0, list.find("독서") + 3), {0}},
      {"cut short after two", list.substr(0, list.find("여행")), {0, 1}},
      {"a bad byte in a text", replaced(list, "독서", "독\xff"), {0, 2}},
      {"a bad byte between records",
       replaced(list, "},\n  {\n    \"id\": \"u2\"", "}#\n  {\n    \"id\": \"u2\""),
       {0, 1, 2}},
      {"an object of records",
       "{\"a\": " + kRecords[0] + ", \"b\": " + kRecords[1] + ", \"c\": " + kRecords[2] + "}",
       {0, 1, 2}},
      {"an object holding the list", "{\"templates\": " + list + "}", {0, 1, 2}},
      {"not JSON", "\x89PNG\r\n", {}},
      {"empty", "", {}},
  };
  const auto fresh = json::parse(R"({"id":"u9","name":"새 템플릿","cat":"mine"})").value();
  for (const Case& c : cases) {
    testing::TempEnv env;
    fs::create_directories(env.config());
    testing::write_at(env.config() / "templates.json", c.text, 1'000);
    ::chmod((env.config() / "templates.json").c_str(), 0644);

    bj::array expected;
    for (int i : c.readable) expected.push_back(json::parse(kRecords[i]).value());
    const TemplatesRead read = read_user_templates();
    EXPECT_TRUE(read.damaged) << c.what;
    EXPECT_EQ(read.templates, bj::value(expected)) << c.what;

    // The new record goes first and the readable ones follow, as a list that gained one template.
    bj::array written{fresh};
    const bj::value readable = get_user_templates();
    for (const bj::value& r : readable.as_array()) written.push_back(r);
    // The result is ok when the write succeeded; its inner optional holds the path of the kept
    // damaged copy.
    auto kept = set_user_templates(written);
    ASSERT_TRUE(kept.ok()) << c.what;
    ASSERT_TRUE(kept->has_value()) << c.what;
    EXPECT_EQ(kept_files(env.config()), std::vector<fs::path>{**kept}) << c.what;
    EXPECT_TRUE((*kept)->filename().string().starts_with("templates.json.damaged-")) << **kept;
    // The copy holds the damaged bytes exactly, including the invalid ones.
    EXPECT_EQ(read_file(**kept).value(), c.text) << c.what;
    struct stat st {};
    ASSERT_EQ(::stat((*kept)->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
    EXPECT_EQ(get_user_templates(), bj::value(written)) << c.what;
    EXPECT_FALSE(read_user_templates().damaged) << c.what;

    // The file is sound now: the next write keeps nothing.
    auto again = set_user_templates(written);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->has_value()) << c.what;
    EXPECT_EQ(kept_files(env.config()).size(), 1u) << c.what;
  }
}

// Neither a missing file nor one written whole counts as damage, and such a write leaves no copy
// behind.
TEST(UserTemplates, AMissingOrSoundFileIsNoDamage) {
  testing::TempEnv env;
  EXPECT_FALSE(read_user_templates().damaged);
  auto kept = set_user_templates(json::parse(pretty_list()).value());
  ASSERT_TRUE(kept.ok());
  EXPECT_FALSE(kept->has_value());
  EXPECT_FALSE(read_user_templates().damaged);
  EXPECT_EQ(kept_files(env.config()), std::vector<fs::path>{});
}

}  // namespace
}  // namespace bm
