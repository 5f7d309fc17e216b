/*
 * Reads the automation switches from the environment on each call and reports to the page whether
 * automation mode is on.
 */
#include "lib/commands/e2e_mode.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace bm {

bool e2e_enabled(std::optional<std::string_view> value) { return value && *value == "1"; }

bool e2e_mode() {
  const char* v = std::getenv("BRELLOWMARSH_E2E");
  return e2e_enabled(v == nullptr ? std::nullopt : std::optional<std::string_view>(v));
}

bool e2e_disk_full() {
  if (!e2e_mode()) return false;
  const char* flag = std::getenv("BRELLOWMARSH_E2E_FULL_DISK");
  struct stat st {};
  // An empty value, or a path that stat cannot reach, leaves saves working.
  return flag != nullptr && *flag != '\0' && ::stat(flag, &st) == 0;
}

CommandReply e2e_mode_command(AppHandle&, const CommandArgs&) { return boost::json::value(e2e_mode()); }

}  // namespace bm
