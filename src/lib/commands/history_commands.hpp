#pragma once
// Versions of a map and the trash of deleted maps.
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply snapshot_map_command(AppHandle& app, const CommandArgs& args);
CommandReply list_versions_command(AppHandle& app, const CommandArgs& args);
CommandReply read_version_command(AppHandle& app, const CommandArgs& args);
CommandReply list_trash_command(AppHandle& app, const CommandArgs& args);
CommandReply restore_trash_command(AppHandle& app, const CommandArgs& args);
CommandReply purge_trash_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
