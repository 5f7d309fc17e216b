#pragma once
// Whole files at paths the user chose (export, import).
#include "lib/commands/commands.hpp"

namespace bm {

CommandReply write_text_file_command(AppHandle& app, const CommandArgs& args);
CommandReply write_binary_file_command(AppHandle& app, const CommandArgs& args);
CommandReply read_text_file_command(AppHandle& app, const CommandArgs& args);
CommandReply read_binary_file_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
