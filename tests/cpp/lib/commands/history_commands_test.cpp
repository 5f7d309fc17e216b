/*
 * Exercises the version and trash commands through the command table, on maps made with create_map
 * in a fresh TempEnv. snapshot_map takes a version, either of the file or of content passed in,
 * list_versions lists them with their ts stamps, newest first, and read_version reads one back by
 * id and ts. Deleted maps are listed in the trash by key, then restored or purged. The last test
 * runs a DocsWatcher over the documents folder to check that a restored map is reported although
 * its time matches one the app saved.
 */
#include "lib/commands/history_commands.hpp"

#include <gtest/gtest.h>

#include "lib/commands/call_command.hpp"
#include "lib/docs_watcher.hpp"
#include "lib/fake_app.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

using testing::call_command;
using testing::call_value;
using testing::FakeApp;
using testing::TempEnv;

TEST(HistoryCommands, VersionsAreTakenListedAndRead) {
  TempEnv env;
  FakeApp app;
  // Snapshotting a map that does not exist replies false rather than an error.
  EXPECT_EQ(call_command(app, "snapshot_map", R"({"id":"없음"})"), "false");
  ASSERT_EQ(call_command(app, "create_map", R"({"title":"판"})"), "\"판\"");
  EXPECT_EQ(call_command(app, "snapshot_map", R"({"id":"판"})"), "true");
  const auto versions = call_value(app, "list_versions", R"({"id":"판"})");
  ASSERT_EQ(versions.as_array().size(), 1u);
  // ts is passed back exactly as listed, so the read hits the stored stamp.
  const auto ts = versions.at(0).at("ts");
  const auto doc =
      call_value(app, "read_version", json::compact(boost::json::object{{"id", "판"}, {"ts", ts}}));
  EXPECT_EQ(doc.at("title"), "판");

  const std::string prefix = "error: invalid args `ts` for command `read_version`: ";
  const std::pair<const char*, std::string> cases[] = {
      {R"({"id":"판","ts":1.5})", prefix + "invalid type: floating point `1.5`, expected i64"},
      {R"({"id":"판","ts":"1"})", prefix + "invalid type: string \"1\", expected i64"},
      {R"({"id":"판","ts":18446744073709551615})",
       prefix + "invalid value: integer `18446744073709551615`, expected i64"},
      {R"({"id":"판"})", prefix + "command read_version missing required key ts"},
      // A negative time passes the dispatcher and reaches the body.
      {R"({"id":"판","ts":-5})", "error: 버전을 찾을 수 없습니다"},
      {R"({"ts":1})",
       "error: invalid args `id` for command `read_version`: command read_version missing required "
       "key id"},
  };
  for (const auto& [args, reply] : cases) EXPECT_EQ(call_command(app, "read_version", args), reply) << args;
}

TEST(HistoryCommands, TrashListsRestoresAndPurgesWithOrWithoutAKey) {
  TempEnv env;
  FakeApp app;
  // Three maps are made and deleted, leaving three trash entries.
  for (const char* title : {"하나", "둘", "셋"}) {
    const auto id = call_value(app, "create_map", json::compact(boost::json::object{{"title", title}}));
    ASSERT_EQ(call_command(app, "delete_map", json::compact(boost::json::object{{"id", id}})), "null");
  }
  auto trash = call_value(app, "list_trash", "{}");
  ASSERT_EQ(trash.as_array().size(), 3u);
  // The first entry is restored and the second purged, which leaves one.
  const auto key = trash.at(0).at("key");
  const auto restored = call_value(app, "restore_trash", json::compact(boost::json::object{{"key", key}}));
  // restore_trash replies with the restored id, and that id's .bmap exists again.
  EXPECT_TRUE(std::filesystem::exists(env.docs() / (std::string(restored.as_string()) + ".bmap")));

  EXPECT_EQ(
      call_command(app, "purge_trash", json::compact(boost::json::object{{"key", trash.at(1).at("key")}})),
      "null");
  EXPECT_EQ(call_value(app, "list_trash", "{}").as_array().size(), 1u);
  // A missing key and null both mean every entry.
  EXPECT_EQ(call_command(app, "purge_trash", "{}"), "null");
  EXPECT_EQ(call_command(app, "list_trash", "{}"), "[]");
  // Purging an already empty trash still succeeds.
  EXPECT_EQ(call_command(app, "purge_trash", R"({"key":null})"), "null");
  EXPECT_EQ(
      call_command(app, "purge_trash", R"({"key":7})"),
      "error: invalid args `key` for command `purge_trash`: invalid type: integer `7`, expected a string");
  // A key that is not in the trash is refused by the body.
  EXPECT_EQ(call_command(app, "restore_trash", R"({"key":"없음-1"})"), "error: 휴지통에 없는 항목입니다");
}

// Edits that cannot be written over the file yet are kept as the newest version, beside (never
// over) one taken in the same millisecond; the file stays as it is.
TEST(HistoryCommands, GivenContentIsKeptAsAVersionAndTheFileStays) {
  TempEnv env;
  FakeApp app;
  ASSERT_EQ(call_command(app, "create_map", R"({"title":"판"})"), "\"판\"");
  const std::string file = read_file(env.docs() / "판.bmap").value();
  EXPECT_EQ(call_command(app, "snapshot_map", R"({"id":"판"})"), "true");
  // With title and mindMap given, this snapshot keeps that content instead of the file's.
  EXPECT_EQ(call_command(app, "snapshot_map",
                         R"({"id":"판","title":"내 판","mindMap":{"root":{"data":{"text":"내 편집"}}}})"),
            "true");
  // The map file is byte for byte as created.
  EXPECT_EQ(read_file(env.docs() / "판.bmap").value(), file);
  const auto versions = call_value(app, "list_versions", R"({"id":"판"})");
  ASSERT_EQ(versions.as_array().size(), 2u);
  // The given content is the newest version, first in the listing, even beside the plain snapshot
  // just taken.
  EXPECT_EQ(versions.at(0).at("title"), "내 판");
  const auto doc = call_value(
      app, "read_version", json::compact(boost::json::object{{"id", "판"}, {"ts", versions.at(0).at("ts")}}));
  EXPECT_EQ(doc.at("mindMap").at("root").at("data").at("text"), "내 편집");
}

// The restored file comes back with the very time this process saved it with; the watcher must
// still report it, as for any map that appears.
TEST(HistoryCommands, ARestoredMapIsReportedByTheWatcher) {
  TempEnv env;
  FakeApp app;
  ASSERT_EQ(call_command(app, "create_map", R"({"title":"판"})"), "\"판\"");
  // Each pass scans the folder the callback returns and compares it with the previous scan, using
  // the app's current own saves.
  DocsWatcher watcher([&] { return std::optional(env.docs()); });
  const auto own = [&] { return app.state().own_saves(); };
  (void)watcher.pass(own);
  ASSERT_EQ(call_command(app, "delete_map", R"({"id":"판"})"), "null");
  (void)watcher.pass(own);
  const auto key = call_value(app, "list_trash", "{}").at(0).at("key");
  ASSERT_EQ(call_command(app, "restore_trash", json::compact(boost::json::object{{"key", key}})), "\"판\"");
  const auto events = watcher.pass(own);
  // map-changed for the restored id comes first, then the list change.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "map-changed");
  EXPECT_EQ(events[0].payload.at("id"), "판");
}

}  // namespace
}  // namespace bm
