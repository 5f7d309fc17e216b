#pragma once
// Where the running executable lives, for starting it again and for telling agents how to start it.
#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace bm {

// The path of the running executable (from /proc/self/exe); the error is the system's error text.
Result<std::string> own_executable_path();

// The executable path that a process's exe link (such as /proc/self/exe) names.
Result<std::string> exe_link_text(const std::filesystem::path& link);

}  // namespace bm
