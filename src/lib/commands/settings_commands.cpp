#include "lib/commands/settings_commands.hpp"

#include "lib/commands/command_reply.hpp"
#include "store/settings.hpp"

namespace bm {

CommandReply get_settings_command(AppHandle&, const CommandArgs&) {
  return boost::json::value(get_settings());
}

CommandReply set_settings_command(AppHandle&, const CommandArgs& a) {
  return with_args(
      [&](boost::json::value value) -> CommandReply {
        // A value that is not a Settings object is an argument error: nothing is written.
        auto settings = settings_from_json(value);
        if (!settings) return a.invalid("settings", settings.error());
        return reply_null(set_settings(*settings));
      },
      a.value("settings"));
}

CommandReply docs_dir_command(AppHandle&, const CommandArgs&) { return boost::json::value(docs_dir()); }

}  // namespace bm
