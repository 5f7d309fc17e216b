#pragma once
// The page's whole-map commands and the two outline conversions, over the store and the model.
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply list_maps_command(AppHandle& app, const CommandArgs& args);
CommandReply load_map_command(AppHandle& app, const CommandArgs& args);
CommandReply save_map_command(AppHandle& app, const CommandArgs& args);
CommandReply create_map_command(AppHandle& app, const CommandArgs& args);
CommandReply delete_map_command(AppHandle& app, const CommandArgs& args);
CommandReply rename_map_command(AppHandle& app, const CommandArgs& args);
CommandReply markdown_to_tree_command(AppHandle& app, const CommandArgs& args);
CommandReply tree_to_markdown_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
