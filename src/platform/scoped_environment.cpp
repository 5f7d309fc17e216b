/*
 * Sets only the variables that are absent and records each one it set, so the destructor removes
 * exactly those.
 */
#include "platform/scoped_environment.hpp"

#include <cstdlib>

namespace bm {

ScopedEnvironment::ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    if (std::getenv(name.c_str()) != nullptr) continue;
    if (::setenv(name.c_str(), value.c_str(), 0) == 0) set_.push_back(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& name : set_) ::unsetenv(name.c_str());
}

}  // namespace bm
