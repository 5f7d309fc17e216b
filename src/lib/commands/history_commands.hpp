#pragma once
// Versions of a map and the trash of deleted maps.
#include "lib/commands/commands.hpp"

namespace bm {

// `id`; with `mindMap` (and `title`), that content is kept as the version instead of the file.
CommandReply snapshot_map_command(AppHandle& app, const CommandArgs& args);
CommandReply list_versions_command(AppHandle& app, const CommandArgs& args);
CommandReply read_version_command(AppHandle& app, const CommandArgs& args);
CommandReply list_trash_command(AppHandle& app, const CommandArgs& args);
CommandReply restore_trash_command(AppHandle& app, const CommandArgs& args);
CommandReply purge_trash_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
