#include "store/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <set>

#include "platform/folders.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace fs = std::filesystem;

void write_settings(const testing::TempEnv& env, std::string_view text) {
  fs::create_directories(env.config());
  std::ofstream(env.config() / "settings.json", std::ios::binary) << text;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

constexpr const char* kSevenNulls =
    R"({"docsDir":null,"apiKey":null,"model":null,"uiTheme":null,"lastMap":null,"pinned":null,"prefs":null})";

TEST(Folders, DocumentsFolderChoice) {
  testing::TempEnv env;
  EXPECT_EQ(resolve_docs_dir(), env.docs());
  env.set("BRELLOWMARSH_DOCS_DIR", std::nullopt);
  // GLib reads the desktop's user-dirs once per process; where it names a real Documents folder the
  // default would lie outside the temporary folder, so the rest is checked only where it does not.
  if (folders::documents()) GTEST_SKIP() << "the desktop names a Documents folder";
  // No Documents folder known to the desktop: the home folder stands in, created when missing.
  const fs::path fallback = env.root() / "home" / "브렐로마시";
  EXPECT_EQ(resolve_docs_dir(), fallback);
  EXPECT_TRUE(fs::is_directory(fallback));
  EXPECT_EQ(docs_dir(), fallback.string());
  const std::pair<std::string, fs::path> cases[] = {
      {R"({"docsDir":"   "})", fallback},
      {R"({"docsDir":")" + (env.root() / "chosen ").string() + R"("})", env.root() / "chosen "},
      // A stray number among the favourites no longer costs the chosen folder.
      {R"({"docsDir":")" + (env.root() / "x").string() + R"(","pinned":["a",1]})", env.root() / "x"},
      {R"({"docsDir":"y","docsDir":")" + (env.root() / "x").string() + R"("})", env.root() / "x"},
      {R"({"docsDir":")" + (env.root() / "x").string() + R"("} x)", fallback},
  };
  for (const auto& [text, expected] : cases) {
    write_settings(env, text);
    EXPECT_EQ(resolve_docs_dir(), expected) << text;
  }
  // The environment wins over the setting.
  env.set("BRELLOWMARSH_DOCS_DIR", env.root() / "env");
  EXPECT_EQ(resolve_docs_dir(), env.root() / "env");
}

TEST(Folders, ConfigurationFolderChoice) {
  testing::TempEnv env;
  EXPECT_EQ(resolve_config_dir(), env.config());
  EXPECT_EQ(settings_path(), env.config() / "settings.json");
  env.set("BRELLOWMARSH_CONFIG_DIR", std::nullopt);
  EXPECT_EQ(resolve_config_dir(), env.root() / "home" / ".config" / "brellowmarsh");
  env.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(resolve_config_dir(), env.root() / "home" / ".config" / "brellowmarsh");
  env.set("XDG_CONFIG_HOME", env.root() / "xdg");
  EXPECT_EQ(resolve_config_dir(), env.root() / "xdg" / "brellowmarsh");
  EXPECT_FALSE(fs::exists(env.root() / "xdg"));  // not created by resolving
}

// Each key is read on its own: what does not fit is left out (and the reply says the file is damaged),
// everything else is kept. Only a text that is not a JSON object loses every key.
TEST(Settings, ReadingKeepsEveryKeyThatFits) {
  testing::TempEnv env;
  EXPECT_EQ(json::compact(get_settings()), kSevenNulls);
  const std::string damaged_nulls =
      std::string(kSevenNulls).insert(std::strlen(kSevenNulls) - 1, R"(,"damaged":true)");
  const std::pair<std::string, std::string> cases[] = {
      {R"({"model":"m","unknown":1,"pinned":["a"],"prefs":{"k":[1]}})",
       R"({"docsDir":null,"apiKey":null,"model":"m","uiTheme":null,"lastMap":null,"pinned":["a"],"prefs":{"k":[1]}})"},
      {"\xEF\xBB\xBF{\"apiKey\":\"sk\"}",
       R"({"docsDir":null,"apiKey":"sk","model":null,"uiTheme":null,"lastMap":null,"pinned":null,"prefs":null})"},
      {R"({"apiKey":"sk","pinned":["a",1,"b"]})",
       R"({"docsDir":null,"apiKey":"sk","model":null,"uiTheme":null,"lastMap":null,"pinned":["a","b"],"prefs":null,"damaged":true})"},
      {R"({"apiKey":"sk","docsDir":3,"pinned":"a"})",
       R"({"docsDir":null,"apiKey":"sk","model":null,"uiTheme":null,"lastMap":null,"pinned":null,"prefs":null,"damaged":true})"},
      {R"({"model":"a","model":"b","apiKey":"sk"})",
       R"({"docsDir":null,"apiKey":"sk","model":"b","uiTheme":null,"lastMap":null,"pinned":null,"prefs":null,"damaged":true})"},
      {R"({"prefs":{"a":1,"a":2}})",
       R"({"docsDir":null,"apiKey":null,"model":null,"uiTheme":null,"lastMap":null,"pinned":null,"prefs":{"a":2},"damaged":true})"},
      {R"({"model":"m"} [])", damaged_nulls},
      {R"({"apiKey":"sk","pinn)", damaged_nulls},
      {R"([])", damaged_nulls},
      {"", damaged_nulls},
      {"\x89PNG\r\n\x1a\n", damaged_nulls},
      {"{\"model\":\"\xff\"}", damaged_nulls},
  };
  for (const auto& [text, expected] : cases) {
    write_settings(env, text);
    EXPECT_EQ(json::compact(get_settings()), expected) << text;
  }
}

// The first write over a file that was not read whole keeps that file, byte for byte and private,
// beside the new one; a file read whole (a byte-order mark included) is simply replaced.
TEST(Settings, WriteKeepsADamagedFileAside) {
  const std::pair<std::string, bool> cases[] = {
      {R"({"apiKey":"sk-truncat)", true},
      {"garbage \x01\xff", true},
      {R"({"apiKey":"sk","apiKey":"sk2"})", true},
      {R"(["sk"])", true},
      {R"({"apiKey":"sk","pinned":[1]})", true},
      {"\xEF\xBB\xBF{\"apiKey\":\"sk\"}", false},
      {R"({"apiKey":"sk"})", false},
  };
  for (const auto& [text, damaged] : cases) {
    testing::TempEnv env;
    write_settings(env, text);
    ::chmod((env.config() / "settings.json").c_str(), 0644);
    ASSERT_TRUE(set_settings(load_settings()).ok()) << text;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(env.config()))
      if (e.path().filename() != "settings.json") kept.push_back(e.path());
    ASSERT_EQ(kept.size(), damaged ? 1u : 0u) << text;
    EXPECT_EQ(mode_of(env.config() / "settings.json"), 0600u);
    EXPECT_FALSE(get_settings().contains("damaged")) << text;
    if (!damaged) continue;
    EXPECT_TRUE(kept[0].filename().string().starts_with("settings.json.damaged-")) << kept[0];
    EXPECT_EQ(read_file(kept[0]).value(), text);
    EXPECT_EQ(mode_of(kept[0]), 0600u) << text;
    // Written again, the file is sound now: nothing more is kept.
    ASSERT_TRUE(set_settings(load_settings()).ok());
    EXPECT_EQ(std::distance(fs::directory_iterator(env.config()), fs::directory_iterator()), 2) << text;
  }
}

// Two damaged files kept within one second get names of their own.
TEST(Settings, EachKeptFileHasItsOwnName) {
  testing::TempEnv env;
  for (const char* text : {"{", "["}) {
    write_settings(env, text);
    ASSERT_TRUE(set_settings({}).ok());
  }
  std::set<std::string> kept;
  for (const auto& e : fs::directory_iterator(env.config())) kept.insert(read_file(e.path()).value());
  EXPECT_EQ(kept, (std::set<std::string>{"{", "[", json::pretty(settings_to_json({}))}));
}

TEST(Settings, SetWritesAllSevenKeysPrivately) {
  testing::TempEnv env;
  auto s = settings_from_json(json::parse(R"({"model":"claude","extra":1})").value());
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(set_settings(*s).ok());
  EXPECT_EQ(read_file(env.config() / "settings.json").value(),
            "{\n  \"docsDir\": null,\n  \"apiKey\": null,\n  \"model\": \"claude\",\n  \"uiTheme\": null,\n"
            "  \"lastMap\": null,\n  \"pinned\": null,\n  \"prefs\": null\n}");
  EXPECT_EQ(mode_of(env.config() / "settings.json"), 0600u);
  EXPECT_EQ(mode_of(env.config()), 0700u);
  EXPECT_FALSE(settings_from_json(json::parse(R"({"pinned":[1]})").value()).ok());
  EXPECT_FALSE(settings_from_json(json::parse(R"([])").value()).ok());
}

TEST(Settings, SetReportsAFolderThatCannotBeMade) {
  testing::TempEnv env;
  std::ofstream(env.root() / "file") << "x";
  env.set("BRELLOWMARSH_CONFIG_DIR", env.root() / "file" / "config");
  Status s = set_settings({});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Not a directory (os error 20)");
}

// An empty BRELLOWMARSH_CONFIG_DIR names the current folder, as an empty documents folder does: the
// settings are written there rather than refused.
TEST(Settings, EmptyConfigurationFolderIsTheCurrentFolder) {
  testing::TempEnv env;
  env.set("BRELLOWMARSH_CONFIG_DIR", fs::path());
  const fs::path old_cwd = fs::current_path();
  fs::current_path(env.root());
  const Status s = set_settings({});
  const bool written = fs::exists(env.root() / "settings.json");
  fs::current_path(old_cwd);
  EXPECT_TRUE(s.ok()) << s.error();
  EXPECT_TRUE(written);
}

}  // namespace
}  // namespace bm
