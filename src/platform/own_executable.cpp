#include "platform/own_executable.hpp"

#include <string_view>
#include <system_error>

#include "platform/os_error.hpp"

namespace bm {

Result<std::string> own_executable_path() { return exe_link_text("/proc/self/exe"); }

Result<std::string> exe_link_text(const std::filesystem::path& link) {
  std::error_code ec;
  std::string exe = std::filesystem::read_symlink(link, ec).string();
  if (ec) return make_error(os_error_text(ec.value()));
  // An executable replaced while it runs (an update in place) is named with this mark added; what
  // is started or registered must be the path itself, where the new file now is.
  constexpr std::string_view kDeleted = " (deleted)";
  if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted) && !std::filesystem::exists(exe, ec)) {
    exe.resize(exe.size() - kDeleted.size());
  }
  return exe;
}

}  // namespace bm
