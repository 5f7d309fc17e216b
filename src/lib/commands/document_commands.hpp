#pragma once
// The page's whole-map commands and the two outline conversions, over the store and the model.
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply list_maps_command(AppHandle& app, const CommandArgs& args);
CommandReply load_map_command(AppHandle& app, const CommandArgs& args);
// `id`, `title`, `mindMap` and an optional `baseMtime`: answers the saved file's modification time.
// With `baseMtime` (the time of the file the page's content was made from), a file changed since is
// not written over and the reply is the error "파일이 밖에서 바뀌어 덮어쓰지 않았습니다"; the page
// then reads that file, lays its edits on top and saves again. Without it the file is written as
// always (a file changed since the page last read it is kept as a version first).
CommandReply save_map_command(AppHandle& app, const CommandArgs& args);
CommandReply create_map_command(AppHandle& app, const CommandArgs& args);
CommandReply delete_map_command(AppHandle& app, const CommandArgs& args);
CommandReply rename_map_command(AppHandle& app, const CommandArgs& args);
CommandReply markdown_to_tree_command(AppHandle& app, const CommandArgs& args);
CommandReply tree_to_markdown_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
