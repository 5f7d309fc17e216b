/*
 * Command handlers for the maps in the documents folder and for conversion between outline text
 * and a tree. Each handler reads its arguments by name and returns the first argument error
 * unchanged. Otherwise it hands the values to the store or model function, whose result or error
 * becomes the reply. Save, create and rename pass a recorder that writes each saved id and time
 * into the app state's own-save table, which the folder watcher consults.
 */
#include "lib/document_commands.hpp"

#include "lib/command_reply.hpp"
#include "model/outline_parse.hpp"
#include "model/outline_write.hpp"
#include "store/map_commands.hpp"

namespace bm {
namespace {

// Writes by these commands go into the own-save table, so the watcher stays silent about them.
RecordOwnSave own_saves_of(AppHandle& app) {
  // The lambda holds a reference to app, so it must not outlive the handle.
  return [&app](const std::string& id, std::int64_t mtime) { app.state().record_own_save(id, mtime); };
}

}  // namespace

CommandReply list_maps_command(AppHandle&, const CommandArgs&) { return boost::json::value(list_maps()); }

CommandReply load_map_command(AppHandle&, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  return reply_with(load_map(*id));
}

CommandReply save_map_command(AppHandle& app, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  auto title = a.text("title");
  if (!title) return make_error(title.error());
  auto mind_map = a.value("mindMap");
  if (!mind_map) return make_error(mind_map.error());
  return reply_with(save_map(*id, *title, std::move(mind_map).value(), own_saves_of(app)));
}

CommandReply create_map_command(AppHandle& app, const CommandArgs& a) {
  auto title = a.text("title");
  if (!title) return make_error(title.error());
  // A null markdown or layout is accepted here, not an argument error.
  auto markdown = a.text_or_null("markdown");
  if (!markdown) return make_error(markdown.error());
  auto layout = a.text_or_null("layout");
  if (!layout) return make_error(layout.error());
  return reply_with(create_map(*title, *markdown, *layout, own_saves_of(app)));
}

CommandReply delete_map_command(AppHandle&, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  // No own save is recorded for a deletion: the watcher still reports the list change, since the
  // folder then has one entry fewer.
  return reply_null(delete_map(*id));
}

CommandReply rename_map_command(AppHandle& app, const CommandArgs& a) {
  auto id = a.text("id");
  if (!id) return make_error(id.error());
  auto title = a.text("title");
  if (!title) return make_error(title.error());
  return reply_with(rename_map(*id, *title, own_saves_of(app)));
}

CommandReply markdown_to_tree_command(AppHandle&, const CommandArgs& a) {
  auto markdown = a.text("markdown");
  if (!markdown) return make_error(markdown.error());
  auto title = a.text("title");
  if (!title) return make_error(title.error());
  return markdown_to_tree(*markdown, *title);
}

CommandReply tree_to_markdown_command(AppHandle&, const CommandArgs& a) {
  auto root = a.value("root");
  if (!root) return make_error(root.error());
  return boost::json::value(tree_to_markdown(*root));
}

}  // namespace bm
