#pragma once
#include <string>
#include <utility>
#include <vector>

namespace bm {

// Environment variables set for the lifetime of the object only, for processes started meanwhile
// (which take the environment as it is when they start). A variable already set is left as it is,
// so a value the user chose wins; only what this object set is removed again.
// Changing the environment races with other threads reading it: make and end it where the other
// threads, if any, are idle.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::string> set_;
};

}  // namespace bm
