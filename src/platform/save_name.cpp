/*
 * Adds the save filter's extension to the chosen name when it is missing, and reports whether that
 * completed name is already taken and so needs its own overwrite question.
 */
#include "platform/save_name.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace bm {

namespace {

// True only when the name is longer than a dot plus the extension and ends in them, ignoring ASCII
// case: "a.JSON" matches "json", ".json" alone does not.
bool ends_with_extension(const std::string& name, std::string_view extension) {
  if (name.size() <= extension.size() + 1) return false;
  const std::size_t dot = name.size() - extension.size() - 1;
  if (name[dot] != '.') return false;
  return std::equal(extension.begin(), extension.end(), name.begin() + static_cast<std::ptrdiff_t>(dot + 1),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

CompletedSaveName complete_save_name(const std::filesystem::path& chosen, std::string_view extension) {
  const std::string name = chosen.filename().string();
  if (extension.empty() || name.empty() || ends_with_extension(name, extension)) return {chosen, false};
  std::filesystem::path completed = chosen;
  completed += "." + std::string(extension);
  std::error_code ec;
  // A path that can't be checked is asked about too: the question is cheap, a lost file is not.
  const auto type = std::filesystem::symlink_status(completed, ec).type();
  // symlink_status does not follow links, so a dangling link at the completed name also counts as
  // taken.
  return {completed, type != std::filesystem::file_type::not_found};
}

}  // namespace bm
