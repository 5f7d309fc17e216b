#pragma once
// The settings file and the documents folder in use.
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply get_settings_command(AppHandle& app, const CommandArgs& args);
CommandReply set_settings_command(AppHandle& app, const CommandArgs& args);
CommandReply docs_dir_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
