/*
 * Checks three things: exe_link_text reads a /proc/<pid>/exe link as the plain path even after the
 * running file is replaced, it fails for a missing link, and own_executable_path names the test
 * binary.
 */
#include "platform/own_executable.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process.hpp"
#include "support/fake_home.hpp"

namespace bm {
namespace {

using bm::testing::FakeHome;
namespace fs = std::filesystem;

TEST(OwnExecutable, AnExecutableReplacedWhileRunningKeepsItsPath) {
  FakeHome h;
  const fs::path exe = h.root() / "app dir" / "brellowmarsh";
  fs::create_directories(exe.parent_path());
  fs::copy_file("/bin/sleep", exe);
  auto child = proc::spawn(exe, {"30"}, {});
  ASSERT_TRUE(child.ok()) << child.error();
  const fs::path link = "/proc/" + std::to_string(child->pid()) + "/exe";
  EXPECT_EQ(exe_link_text(link).value(), exe.string());
  // An update in place: the running file is replaced by a new one under the same name.
  fs::remove(exe);
  fs::copy_file("/bin/sleep", exe);
  // Linux appends " (deleted)" to the exe link of a removed file, yet the expected value is still
  // the bare path.
  EXPECT_EQ(exe_link_text(link).value(), exe.string());
  child->kill_group();
  child->wait();
  EXPECT_FALSE(exe_link_text(h.root() / "no-link").ok());
}

TEST(OwnExecutable, IsThisTestProgram) {
  const auto self = own_executable_path();
  ASSERT_TRUE(self.ok()) << self.error();
  EXPECT_EQ(fs::path(*self).filename(), "core_tests");
}

}  // namespace
}  // namespace bm
