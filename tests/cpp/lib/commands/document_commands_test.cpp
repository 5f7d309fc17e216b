/*
 * Drives the document commands through the command table with call_command and call_value on a
 * FakeApp inside a TempEnv, checking both the JSON replies and the files left in the documents
 * folder, its trash and its version folders. Each test builds its own environment and app, so the
 * recorded own saves start empty. Create, save and rename record an own save equal to seen_file of
 * the file written, which is what lets the watcher tell the app's writes from others. A save
 * carrying baseMtime must not overwrite a file changed since that time, and every argument error
 * is replied in a fixed wording before any body runs.
 */
#include "lib/commands/document_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/commands/call_command.hpp"
#include "lib/fake_app.hpp"
#include "platform/clock.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"
#include "store/versions.hpp"

namespace bm {
namespace {

namespace fs = std::filesystem;
using testing::call_command;
using testing::call_value;
using testing::FakeApp;
using testing::TempEnv;

// Counts the entries directly inside dir; the error_code overload turns a missing or unreadable
// folder into the end iterator, so it counts as zero instead of throwing, which the version counts
// below rely on before the first version exists.
std::size_t entries(const fs::path& dir) {
  std::error_code ec;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir, ec), fs::directory_iterator()));
}

TEST(DocumentCommands, CreateSaveLoadRenameDeleteThroughTheTable) {
  TempEnv env;
  FakeApp app;
  // A fresh documents folder lists as an empty JSON array.
  EXPECT_EQ(call_command(app, "list_maps", "{}"), "[]");

  // Surrounding spaces are trimmed from the title, and the trimmed title becomes both the reply,
  // as a JSON string, and the file name with the .bmap extension.
  EXPECT_EQ(call_command(app, "create_map", R"({"title":"  회의  "})"), "\"회의\"");
  ASSERT_TRUE(fs::exists(env.docs() / "회의.bmap"));
  // The own-save record equals seen_file of the new file, so a later watcher pass can recognise
  // this write as the app's own.
  EXPECT_EQ(app.state().own_saves().at("회의"), seen_file(env.docs() / "회의.bmap"));

  // The root has one empty child, which is why list_maps reports two nodes below.
  const auto saved =
      call_value(app, "save_map",
                 R"({"id":"회의","title":"회의","mindMap":{"root":{"data":{"text":"r"},"children":[{}]}}})");
  // A successful save replies with the written file's modification time in milliseconds as a JSON
  // integer.
  ASSERT_TRUE(saved.is_int64()) << json::compact(saved);
  EXPECT_EQ(saved.get_int64(), file_mtime_ms(env.docs() / "회의.bmap"));
  EXPECT_EQ(app.state().own_saves().at("회의"), seen_file(env.docs() / "회의.bmap"));

  const auto loaded = call_value(app, "load_map", R"({"id":"회의"})");
  EXPECT_EQ(loaded.at("id"), "회의");
  // load_map reports the same mtime that save_map returned, so the page can hand it back later as
  // baseMtime.
  EXPECT_EQ(loaded.at("mtime"), saved);
  EXPECT_EQ(loaded.at("mindMap").at("root").at("data").at("text"), "r");

  const auto list = call_value(app, "list_maps", "{}");
  ASSERT_EQ(list.as_array().size(), 1u);
  EXPECT_EQ(list.at(0).at("nodeCount"), 2);

  // A rename adds the new id's own save and keeps the old one.
  EXPECT_EQ(call_command(app, "rename_map", R"({"id":"회의","title":" 계획 "})"), "\"계획\"");
  // The rename moves the file; no copy stays under the old id.
  EXPECT_FALSE(fs::exists(env.docs() / "회의.bmap"));
  const OwnSaves own = app.state().own_saves();
  EXPECT_EQ(own.at("계획"), seen_file(env.docs() / "계획.bmap"));
  EXPECT_EQ(own.at("회의").mtime_ms, saved.get_int64());

  // delete_map replies null and moves the file into the trash folder, which then holds exactly one
  // entry.
  EXPECT_EQ(call_command(app, "delete_map", R"({"id":"계획"})"), "null");
  EXPECT_FALSE(fs::exists(env.docs() / "계획.bmap"));
  EXPECT_EQ(entries(env.docs() / ".휴지통"), 1u);
  EXPECT_EQ(call_command(app, "list_maps", "{}"), "[]");

  // The bodies' own failures come through unchanged and record nothing.
  EXPECT_EQ(call_command(app, "load_map", R"({"id":"a/b"})"), "error: 잘못된 문서 ID: a/b");
  EXPECT_EQ(call_command(app, "save_map", R"({"id":"a/b","title":"t","mindMap":null})"),
            "error: 잘못된 문서 ID: a/b");
  // The delete removed neither record and the failed calls added none, so the two ids from create
  // and rename remain.
  EXPECT_EQ(app.state().own_saves().size(), 2u);
}

// A save based on the file the page read never writes over a file changed since; without the base
// the save writes as before, keeping the changed file as a version.
TEST(DocumentCommands, SaveWithABaseRefusesAFileChangedSince) {
  TempEnv env;
  FakeApp app;
  const fs::path file = env.docs() / "m.bmap";
  // Versions of map m live in a folder named by its id under the hidden version folder.
  const fs::path versions = env.docs() / ".버전" / "m";
  // write_at fixes the modification time at 1000 ms, so the base the page read is known exactly.
  testing::write_at(file, R"({"title":"m","mindMap":{"root":{"data":{"text":"read"}}}})", 1000);
  const auto loaded = call_value(app, "load_map", R"({"id":"m"})");
  ASSERT_EQ(loaded.at("mtime"), 1000);
  // Builds save_map arguments with the given root text; base is empty or a leading comma plus a
  // baseMtime member, spliced in before the closing brace. For example save("x",
  // ",\"baseMtime\":1000") ends in {"text":"x"}}},"baseMtime":1000}.
  const auto save = [&](const char* text, const std::string& base) {
    return call_command(app, "save_map",
                        std::string(R"({"id":"m","title":"m","mindMap":{"root":{"data":{"text":")") + text +
                            R"("}}})" + base + "}");
  };

  // Unchanged since it was read: written, with the usual reply.
  const std::string first = save("page 1", R"(,"baseMtime":1000)");
  // The reply is the new mtime as a decimal string, matching the file now on disk.
  EXPECT_EQ(first, std::to_string(file_mtime_ms(file)));
  const std::int64_t page_mtime = file_mtime_ms(file);

  // An agent writes, later or within the same timestamp tick; a save based on the page's own last
  // write is refused and changes nothing.
  const std::string agent = R"({"title":"m","mindMap":{"root":{"data":{"text":"agent"}}}})";
  const auto versions_before = entries(versions);
  // The first round gives the agent's file the very mtime of the page's last write, so the refusal
  // there cannot rest on the modification time alone; the second round is 5000 ms later.
  for (const std::int64_t agent_mtime : {page_mtime, page_mtime + 5000}) {
    testing::write_at(file, agent, agent_mtime);
    EXPECT_EQ(save("page 2", ",\"baseMtime\":" + std::to_string(page_mtime)),
              "error: 파일이 밖에서 바뀌어 덮어쓰지 않았습니다")
        << agent_mtime - page_mtime;
    // The refused save leaves the agent's bytes and time in place, takes no version, and leaves
    // the own-save record at the page's write.
    EXPECT_EQ(read_file(file).value(), agent);
    EXPECT_EQ(file_mtime_ms(file), agent_mtime);
    EXPECT_EQ(entries(versions), versions_before);
    EXPECT_EQ(app.state().own_saves().at("m").mtime_ms, page_mtime);
  }

  // Based on the agent's file: written.
  const std::string merged = save("page 2", ",\"baseMtime\":" + std::to_string(page_mtime + 5000));
  EXPECT_EQ(merged, std::to_string(file_mtime_ms(file)));
  EXPECT_NE(read_file(file).value().find("page 2"), std::string::npos);

  // Without a base (or a null one), as before: written over the changed file, which is kept as a version.
  for (const char* base : {"", R"(,"baseMtime":null)"}) {
    // Each round first writes an outside change 5000 ms after the current file, so the save below
    // overwrites a file it did not write.
    testing::write_at(file, agent, file_mtime_ms(file) + 5000);
    const auto count = entries(versions);
    // Versions are named by the millisecond: let the clock pass the newest one.
    while (count > 0 && now_ms() <= list_version_stamps(versions).front()) {
    }
    const std::string reply = save("page 3", base);
    EXPECT_EQ(reply, std::to_string(file_mtime_ms(file))) << base;
    EXPECT_NE(read_file(file).value().find("page 3"), std::string::npos) << base;
    // Exactly one version is added per unguarded save: the overwritten outside file.
    EXPECT_EQ(entries(versions), count + 1) << base;
  }

  // A map removed meanwhile has nothing to lose: written.
  fs::remove(file);
  const std::string again = save("again", R"(,"baseMtime":1000)");
  EXPECT_EQ(again, std::to_string(file_mtime_ms(file)));
}

TEST(DocumentCommands, OptionalArgumentsMayBeMissingOrNull) {
  TempEnv env;
  FakeApp app;
  // A missing markdown and layout and explicitly null ones must give the same defaults, checked
  // below.
  for (const char* args : {R"({"title":"가"})", R"({"title":"가","markdown":null,"layout":null})"}) {
    const auto id = call_value(app, "create_map", args);
    ASSERT_TRUE(id.is_string()) << args;
    const auto doc = call_value(app, "load_map", json::compact(boost::json::object{{"id", id}}));
    // The default layout is mindMap, and with no markdown the root text is the title.
    EXPECT_EQ(doc.at("mindMap").at("layout"), "mindMap") << args;
    EXPECT_EQ(doc.at("mindMap").at("root").at("data").at("text"), "가") << args;
  }
  // The second map with the same title takes the next free name, with a (2) suffix.
  EXPECT_NE(call_command(app, "list_maps", "{}").find("가 (2)"), std::string::npos);

  const auto id =
      call_value(app, "create_map", R"({"title":"나","markdown":"# 나\n- 하나","layout":"fishbone"})");
  const auto doc = call_value(app, "load_map", json::compact(boost::json::object{{"id", id}}));
  EXPECT_EQ(doc.at("mindMap").at("layout"), "fishbone");
  // The list item of the given markdown becomes the root's first child.
  EXPECT_EQ(doc.at("mindMap").at("root").at("children").at(0).at("data").at("text"), "하나");
}

TEST(DocumentCommands, OutlinesConvertBothWays) {
  FakeApp app;
  // With an empty title, the heading A becomes the root text and the list item b its child.
  const auto tree = call_value(app, "markdown_to_tree", R"({"markdown":"# A\n- b","title":""})");
  EXPECT_EQ(tree.at("data").at("text"), "A");
  EXPECT_EQ(tree.at("children").at(0).at("data").at("text"), "b");
  // Converting back renders the child as a second-level heading with a blank line after each
  // heading, so the round trip does not give back the input text byte for byte.
  EXPECT_EQ(call_command(app, "tree_to_markdown", json::compact(boost::json::object{{"root", tree}})),
            R"("# A\n\n## b\n\n")");
  // Anything goes through as the conversion makes of it.
  EXPECT_EQ(call_command(app, "tree_to_markdown", R"({"root":null})").rfind("error:", 0), std::string::npos);
}

TEST(DocumentCommands, ArgumentsAreReadInOrderAndRefusedBeforeAnyStep) {
  TempEnv env;
  FakeApp app;
  // Shared message for a number given where a string is expected.
  const std::string wrong_text = "invalid type: integer `5`, expected a string";
  // Each case pairs a command and its arguments with the exact reply; the reply names the first
  // argument that fails in the command's own order, so for rename_map a missing id is reported
  // before a missing title.
  const struct {
    const char* name;
    const char* args;
    std::string reply;
  } cases[] = {
      {"load_map", "{}",
       "error: invalid args `id` for command `load_map`: command load_map missing required key id"},
      {"load_map", R"({"id":null})",
       "error: invalid args `id` for command `load_map`: invalid type: null, expected a string"},
      {"save_map", R"({"id":"a","title":"t"})",
       "error: invalid args `mindMap` for command `save_map`: command save_map missing required key mindMap"},
      {"save_map", R"({"id":"a","title":5,"mindMap":{}})",
       "error: invalid args `title` for command `save_map`: " + wrong_text},
      {"save_map", R"({"id":"a","title":"t","mindMap":{},"baseMtime":"5"})",
       "error: invalid args `baseMtime` for command `save_map`: invalid type: string \"5\", expected i64"},
      {"create_map", R"({"markdown":"x"})",
       "error: invalid args `title` for command `create_map`: command create_map missing required key title"},
      {"create_map", R"({"title":"t","markdown":5})",
       "error: invalid args `markdown` for command `create_map`: " + wrong_text},
      {"create_map", R"({"title":"t","layout":5})",
       "error: invalid args `layout` for command `create_map`: " + wrong_text},
      {"rename_map", R"({"title":"t"})",
       "error: invalid args `id` for command `rename_map`: command rename_map missing required key id"},
      {"rename_map", R"({"id":"a"})",
       "error: invalid args `title` for command `rename_map`: command rename_map missing required key title"},
      {"delete_map", R"({"id":5})", "error: invalid args `id` for command `delete_map`: " + wrong_text},
      {"markdown_to_tree", R"({"markdown":"x"})",
       "error: invalid args `title` for command `markdown_to_tree`: command markdown_to_tree missing "
       "required key "
       "title"},
      {"tree_to_markdown", "{}",
       "error: invalid args `root` for command `tree_to_markdown`: command tree_to_markdown missing required "
       "key "
       "root"},
  };
  // The command and args are streamed so a failing case can be identified.
  for (const auto& c : cases)
    EXPECT_EQ(call_command(app, c.name, c.args), c.reply) << c.name << " " << c.args;
  // Nothing ran: no file, no own save.
  EXPECT_EQ(entries(env.docs()), 0u);
  EXPECT_TRUE(app.state().own_saves().empty());
}

}  // namespace
}  // namespace bm
