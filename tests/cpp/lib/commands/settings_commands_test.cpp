/*
 * Checks the settings and templates commands through the command table in a fresh TempEnv.
 * get_settings replies with seven keys in a fixed order, null where unset, and set_settings keeps
 * only those keys, while the user templates are stored as whatever JSON value is given. A value
 * that does not fit the settings shape fails as an argument error and leaves no settings file in
 * the config folder.
 */
#include "lib/commands/settings_commands.hpp"

#include <gtest/gtest.h>

#include "lib/commands/call_command.hpp"
#include "lib/fake_app.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

using testing::call_command;
using testing::FakeApp;
using testing::TempEnv;

TEST(SettingsCommands, StoredSettingsComeBackWithAllKeys) {
  TempEnv env;
  FakeApp app;
  EXPECT_EQ(
      call_command(app, "get_settings", "{}"),
      R"({"docsDir":null,"apiKey":null,"model":null,"uiTheme":null,"lastMap":null,"pinned":null,"prefs":null})");
  // The unknown key other is accepted but dropped, as the next reply shows, while the known keys
  // come back as given.
  EXPECT_EQ(call_command(app, "set_settings",
                         R"({"settings":{"model":"m","pinned":["a"],"prefs":{"x":1},"other":1}})"),
            "null");
  EXPECT_EQ(
      call_command(app, "get_settings", "{}"),
      R"({"docsDir":null,"apiKey":null,"model":"m","uiTheme":null,"lastMap":null,"pinned":["a"],"prefs":{"x":1}})");
  // docs_dir replies with the documents folder path as a JSON string.
  EXPECT_EQ(call_command(app, "docs_dir", "{}"), json::compact(boost::json::value(env.docs().string())));
  // The templates file is any JSON value, stored whole.
  EXPECT_EQ(call_command(app, "get_user_templates", "{}"), "[]");
  EXPECT_EQ(call_command(app, "set_user_templates", R"({"templates":[{"name":"t","root":null}]})"), "null");
  EXPECT_EQ(call_command(app, "get_user_templates", "{}"), R"([{"name":"t","root":null}])");
  EXPECT_EQ(
      call_command(app, "set_user_templates", "{}"),
      "error: invalid args `templates` for command `set_user_templates`: command set_user_templates missing "
      "required key templates");
}

TEST(SettingsCommands, AValueThatIsNotSettingsIsAnArgumentErrorAndWritesNothing) {
  TempEnv env;
  FakeApp app;
  const std::string prefix = "error: invalid args `settings` for command `set_settings`: ";
  EXPECT_EQ(call_command(app, "set_settings", "{}"),
            prefix + "command set_settings missing required key settings");
  // A number, null, a pinned list of numbers and a boolean model all fail with an invalid type
  // naming settings.
  for (const char* args : {R"({"settings":5})", R"({"settings":null})", R"({"settings":{"pinned":[1]}})",
                           R"({"settings":{"model":true}})"}) {
    const std::string reply = call_command(app, "set_settings", args);
    EXPECT_EQ(reply.rfind(prefix + "invalid type: ", 0), 0u) << reply;
  }
  // No attempt wrote a settings file.
  EXPECT_FALSE(std::filesystem::exists(env.config() / "settings.json"));
}

}  // namespace
}  // namespace bm
