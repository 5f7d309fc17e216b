#pragma once
// Environment the toolkit and the web view's processes start with.
#include <string>
#include <vector>

namespace bm::shell {

// While held, sets the variables that keep GL set-up off the way to the page's first byte, each
// only where the user has not set it; release() takes back those it set, so that the programs the
// editor starts later (a browser for a link, an agent tool) never inherit them.
//
// Made before any thread starts: setting variables can move the environment while another thread
// reads it. They go to the environment's end, so taking them back moves no entry set before them.
class StartEnvironment {
 public:
  StartEnvironment();
  ~StartEnvironment() { release(); }
  StartEnvironment(const StartEnvironment&) = delete;
  StartEnvironment& operator=(const StartEnvironment&) = delete;

  // Once the web view's processes are running (they copy the environment when started).
  void release();

 private:
  std::vector<std::string> set_;
};

}  // namespace bm::shell
