#include "aiproxy/agent_config_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os_error.hpp"
#include "store/file_io.hpp"

namespace bm::agents {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPlaceholder = "{}";

std::string fill(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  if (auto at = out.find(kPlaceholder); at != std::string::npos) out.replace(at, kPlaceholder.size(), value);
  return out;
}

// The file the path finally names. Configuration files are often links into a folder of dotfiles:
// replacing the link by a plain file would cut it off from there, so the target is written instead.
fs::path link_target(const fs::path& path) {
  fs::path p = path;
  // As many links as the system itself follows; a longer chain has already failed the read.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path next = fs::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

}  // namespace

Result<ConfigRead> read_config(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ConfigRead{path, std::nullopt};
    return make_error(last_os_error());
  }
  auto text = read_file(path);
  if (!text) return make_error(text.error());
  return ConfigRead{path, std::move(*text)};
}

fs::path backup_path(const fs::path& path) {
  fs::path out = path;
  out.replace_extension(".json.bak");
  return out;
}

Status write_config(const ConfigRead& read, std::string_view new_text, bool backup) {
  auto now = read_config(read.path);
  if (!now || now->text != read.text) return make_error(fill(kChangedMeanwhileText, read.path.string()));

  FileMode mode = FileMode::private_;
  struct stat st {};
  if (::stat(read.path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) mode = FileMode::shared;
  if (backup && read.text) {
    // Written from the text we read: a copy of the file could already hold someone else's change.
    (void)replace_file(backup_path(read.path), *read.text, mode);
  }
  return atomic_write(link_target(read.path), new_text, mode);
}

}  // namespace bm::agents
