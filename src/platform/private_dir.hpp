#pragma once
// Folders only this user may use: created 0700 and checked to be a real folder we own, so another
// local user cannot pre-create it, read what we put there or plant files in it.
#include <filesystem>

#include "platform/result.hpp"

namespace bm {

// Creates the folder (0700) when missing (its parents as usual) and checks it: not a symbolic
// link, a folder, owned by this user; group and other permissions are removed. The error says
// why the folder cannot be used.
Result<std::filesystem::path> ensure_private_dir(const std::filesystem::path& dir);

}  // namespace bm
