// The back end's folders depend on each other one way only. A new include against that order
// fails here, before it can grow into a cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder and the folders its files may include (besides its own). main.cpp and the shell sit
// on top and may include anything.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"platform", {}},
      {"model", {"platform"}},
      {"store", {"platform", "model"}},
      {"mcp", {"platform", "model", "store"}},
      {"aiproxy", {"platform", "model", "store"}},
      {"lib", {"platform", "model", "store", "aiproxy"}},
      {"lib/agents", {"platform", "model", "store", "aiproxy", "lib"}},
      {"lib/commands", {"platform", "model", "store", "aiproxy", "lib", "lib/agents"}},
  };
  return table;
}

struct Include {
  std::string file;
  std::string target;
};

// Our own includes of a file: the folder part of every `#include "folder/name.hpp"`.
std::vector<Include> includes_of(const fs::path& file, const std::string& relative) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s+"([^"]+)/[^/"]+")re");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, kInclude)) out.push_back({relative, m[1].str()});
  }
  return out;
}

TEST(IncludeLayers, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  const fs::path src = BM_SOURCE_DIR;
  ASSERT_TRUE(fs::is_directory(src));
  std::size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    const std::string folder = entry.path().parent_path().lexically_relative(src).generic_string();
    const std::string relative = entry.path().lexically_relative(src).generic_string();
    const auto rule = allowed().find(folder);
    if (rule == allowed().end()) continue;
    for (const Include& inc : includes_of(entry.path(), relative)) {
      ++checked;
      if (inc.target == folder) continue;
      EXPECT_TRUE(rule->second.contains(inc.target))
          << inc.file << " includes from " << inc.target << "/, which " << folder << "/ must not depend on";
    }
  }
  EXPECT_GT(checked, 100u) << "the sources were not found";
}

}  // namespace
