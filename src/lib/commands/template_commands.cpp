#include "lib/commands/template_commands.hpp"

#include "lib/commands/command_reply.hpp"
#include "platform/utf8.hpp"
#include "store/user_templates.hpp"

namespace bm {

CommandReply get_user_templates_command(AppHandle&, const CommandArgs&) { return get_user_templates(); }

// Null, or the name of the damaged file kept beside the new one, so that the page can tell the user.
CommandReply set_user_templates_command(AppHandle&, const CommandArgs& a) {
  return with_args(
      [](boost::json::value templates) -> CommandReply {
        auto kept = set_user_templates(templates);
        if (!kept) return make_error(kept.error());
        if (!*kept) return boost::json::value(nullptr);
        return boost::json::value(utf8::lossy((*kept)->filename().string()));
      },
      a.value("templates"));
}

}  // namespace bm
