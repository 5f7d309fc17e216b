#pragma once
// Environment the toolkit and the web view's processes start with.
#include <string>
#include <utility>
#include <vector>

namespace bm::shell {

// The variables set while the toolkit and the page's processes start, each only where the user
// has not set it (see `ScopedEnvironment`); taken back once the processes run, so that programs
// the editor starts later (a browser for a link, an agent tool) never inherit them.
std::vector<std::pair<std::string, std::string>> start_environment();

}  // namespace bm::shell
