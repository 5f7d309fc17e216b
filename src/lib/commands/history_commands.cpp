/*
 * Binds the version and trash commands to the store. Each body reads its arguments through
 * with_args and replies with the store's result. Restoring also clears the own-save record for the
 * restored id.
 */
#include "lib/commands/history_commands.hpp"

#include "lib/commands/command_reply.hpp"
#include "store/trash.hpp"
#include "store/versions.hpp"

namespace bm {
namespace {

using Text = std::string;

}  // namespace

CommandReply snapshot_map_command(AppHandle&, const CommandArgs& a) {
  return with_args(
      [](Text id, std::optional<Text> title, std::optional<boost::json::value> mind_map) {
        // Without mindMap the version is taken from the file on disk and any title is ignored;
        // with it, the title defaults to the id when absent or null.
        if (!mind_map) return reply_with(snapshot_map(id));
        return reply_with(snapshot_content(id, title.value_or(id), std::move(*mind_map)));
      },
      a.text("id"), a.text_or_null("title"), a.value_or_null("mindMap"));
}

CommandReply list_versions_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text id) { return reply_with(list_versions(id)); }, a.text("id"));
}

CommandReply read_version_command(AppHandle&, const CommandArgs& a) {
  // ts must be an integer that fits in int64; a floating point timestamp is refused.
  return with_args([](Text id, std::int64_t ts) { return reply_with(read_version(id, ts)); }, a.text("id"),
                   a.integer("ts"));
}

CommandReply list_trash_command(AppHandle&, const CommandArgs&) { return boost::json::value(list_trash()); }

CommandReply restore_trash_command(AppHandle& app, const CommandArgs& a) {
  return with_args(
      [&](Text key) {
        // On failure nothing is forgotten and the store's error is the reply.
        auto id = restore_trash(key);
        // The restored file may carry exactly the time this process once saved under that id; the
        // watcher must still report it as new.
        if (id) app.state().forget_own_save(*id);
        return reply_with(std::move(id));
      },
      a.text("key"));
}

CommandReply purge_trash_command(AppHandle&, const CommandArgs& a) {
  // An absent key and a null key both reach purge_trash as an empty optional.
  return with_args([](std::optional<Text> key) { return reply_null(purge_trash(key)); },
                   a.text_or_null("key"));
}

}  // namespace bm
