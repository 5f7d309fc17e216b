#pragma once
// The user's own templates, stored whole.
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply get_user_templates_command(AppHandle& app, const CommandArgs& args);
CommandReply set_user_templates_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
