/*
 * Binds the page's whole-map commands to the store and the outline model. Each body reads its
 * arguments through with_args, calls the store or model function and turns the result into a
 * reply. Loading records the file the page now holds in the application state. Saving, creating
 * and renaming pass a callback that records their own writes there too.
 */
#include "lib/commands/document_commands.hpp"

#include <cerrno>

#include "lib/commands/command_reply.hpp"
#include "lib/commands/e2e_mode.hpp"
#include "model/outline_parse.hpp"
#include "model/outline_write.hpp"
#include "platform/os_error.hpp"
#include "store/map_commands.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
using Text = std::string;
using OptionalText = std::optional<std::string>;

// Writes by these commands go into the own-save table, so the watcher stays silent about them.
RecordOwnSave own_saves_of(AppHandle& app) {
  // The callback keeps a reference to the application handle and records, under the map's id,
  // whatever written file state the store passes to it.
  return [&app](const std::string& id, const SeenFile& written) { app.state().record_own_save(id, written); };
}

}  // namespace

CommandReply list_maps_command(AppHandle&, const CommandArgs&) { return bj::value(list_maps()); }

CommandReply load_map_command(AppHandle& app, const CommandArgs& a) {
  return with_args(
      [&](Text id) {
        SeenFile seen;
        // The file state is recorded only on success, so a failed load leaves the earlier record
        // for that id untouched.
        auto doc = load_map(id, &seen);
        // What the page now holds: a later save over any other file keeps that file as a version.
        if (doc) app.state().record_load(id, seen);
        return reply_with(std::move(doc));
      },
      a.text("id"));
}

CommandReply save_map_command(AppHandle& app, const CommandArgs& a) {
  return with_args(
      [&](Text id, Text title, bj::value mind_map, std::optional<std::int64_t> base_mtime) -> CommandReply {
        // The automation full-disk switch is checked before the store is touched, and it answers
        // with the same operating-system text a real ENOSPC would give, behind the save-failure
        // prefix.
        if (e2e_disk_full()) return make_error("저장 실패: " + os_error_text(ENOSPC));
        // last_seen hands the store the file state recorded by earlier loads, so that a file
        // changed on disk since then can be told apart; a missing or null baseMtime means no time
        // check.
        return reply_with(save_map(id, title, std::move(mind_map), app.state().last_seen(id),
                                   own_saves_of(app), base_mtime));
      },
      a.text("id"), a.text("title"), a.value("mindMap"), a.integer_or_null("baseMtime"));
}

CommandReply create_map_command(AppHandle& app, const CommandArgs& a) {
  return with_args(
      [&](Text title, OptionalText markdown, OptionalText layout) {
        // markdown and layout may each be absent or null, which passes as an empty optional.
        return reply_with(create_map(title, markdown, layout, own_saves_of(app)));
      },
      a.text("title"), a.text_or_null("markdown"), a.text_or_null("layout"));
}

CommandReply delete_map_command(AppHandle&, const CommandArgs& a) {
  // A successful delete replies null.
  return with_args([](Text id) { return reply_null(delete_map(id)); }, a.text("id"));
}

CommandReply rename_map_command(AppHandle& app, const CommandArgs& a) {
  return with_args([&](Text id, Text title) { return reply_with(rename_map(id, title, own_saves_of(app))); },
                   a.text("id"), a.text("title"));
}

CommandReply markdown_to_tree_command(AppHandle&, const CommandArgs& a) {
  return with_args(
      [](Text markdown, Text title) -> CommandReply { return markdown_to_tree(markdown, title); },
      a.text("markdown"), a.text("title"));
}

CommandReply tree_to_markdown_command(AppHandle&, const CommandArgs& a) {
  return with_args([](bj::value root) -> CommandReply { return bj::value(tree_to_markdown(root)); },
                   a.value("root"));
}

}  // namespace bm
