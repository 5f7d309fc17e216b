/*
 * Command handlers for a map's saved versions and for the trash. Each stops at the first argument
 * error and otherwise hands its values to the store's versions or trash functions, replying with
 * their result or error.
 */
#include "lib/history_commands.hpp"

#include "lib/command_reply.hpp"
#include "store/trash.hpp"
#include "store/versions.hpp"

namespace bm {

CommandReply snapshot_map_command(AppHandle&, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  return reply_with(snapshot_map(*id));
}

CommandReply list_versions_command(AppHandle&, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  return reply_with(list_versions(*id));
}

CommandReply read_version_command(AppHandle&, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  auto ts = a.integer("ts");
  if (!ts) return make_error(ts.error());
  return reply_with(read_version(*id, *ts));
}

CommandReply list_trash_command(AppHandle&, const CommandArgs&) { return boost::json::value(list_trash()); }

CommandReply restore_trash_command(AppHandle&, const CommandArgs& a) {
  auto key = a.text("key");
  if (!key) return make_error(key.error());
  return reply_with(restore_trash(*key));
}

CommandReply purge_trash_command(AppHandle&, const CommandArgs& a) {
  // A null key is accepted and passed on to purge_trash, unlike restore, which needs a text key.
  auto key = a.text_or_null("key");
  if (!key) return make_error(key.error());
  return reply_null(purge_trash(*key));
}

}  // namespace bm
