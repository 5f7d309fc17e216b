#pragma once
// The automation switch: on only when BRELLOWMARSH_E2E is exactly "1", read anew on every call.
#include <optional>
#include <string_view>

#include "lib/commands/commands.hpp"

namespace bm {

// The rule itself, over the variable's value (nothing when unset).
bool e2e_enabled(std::optional<std::string_view> value);
// The rule over the current environment.
bool e2e_mode();

// In automation mode only: while the file named by BRELLOWMARSH_E2E_FULL_DISK exists, the page's
// saves fail as on a full disk, so tests can run out of space without a file system of their own.
bool e2e_disk_full();

CommandReply e2e_mode_command(AppHandle& app, const CommandArgs& args);

}  // namespace bm
