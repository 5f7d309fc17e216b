#include "lib/commands/template_commands.hpp"

#include "lib/commands/command_reply.hpp"
#include "store/user_templates.hpp"

namespace bm {

CommandReply get_user_templates_command(AppHandle&, const CommandArgs&) { return get_user_templates(); }

CommandReply set_user_templates_command(AppHandle&, const CommandArgs& a) {
  return with_args([](boost::json::value templates) { return reply_null(set_user_templates(templates)); },
                   a.value("templates"));
}

}  // namespace bm
