/*
 * Exercises the process helpers inside a fake home. It covers the order in which find_program
 * searches folders, how run_captured passes arguments and collects the exit code and both outputs,
 * how spawn reports a missing program, how it ends a whole process group, and how a write into a
 * closed pipe fails.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/os_error.hpp"
#include "support/fake_home.hpp"

namespace bm::proc {
namespace {

using bm::testing::FakeHome;

TEST(FindProgram, SearchesPathThenNpmGlobalFolderThenLocalBin) {
  FakeHome h;
  EXPECT_FALSE(find_program("claude"));

  FakeHome::write(h.home() / ".local" / "bin" / "claude", "#!/bin/sh\n");
  ::chmod((h.home() / ".local" / "bin" / "claude").c_str(), 0755);
  EXPECT_EQ(find_program("claude"), h.home() / ".local" / "bin" / "claude");

  // The prefix line has spaces around "=" and a "~" that resolves to the home, and the cache line
  // is passed over. The npm bin folder then outranks ~/.local/bin.
  FakeHome::write(h.home() / ".npmrc", "cache=/x\nprefix = ~/npm-root\n");
  FakeHome::write(h.home() / "npm-root" / "bin" / "claude", "#!/bin/sh\n");
  ::chmod((h.home() / "npm-root" / "bin" / "claude").c_str(), 0755);
  EXPECT_EQ(find_program("claude"), h.home() / "npm-root" / "bin" / "claude");

  // A program in h.bin(), which is on PATH, outranks both folders found above.
  h.script("claude", "");
  EXPECT_EQ(find_program("claude"), h.bin() / "claude");

  // A file without execute permission is no program.
  FakeHome::write(h.bin() / "codex", "#!/bin/sh\n");
  EXPECT_FALSE(find_program("codex"));
  EXPECT_EQ(find_program((h.bin() / "claude").string()), h.bin() / "claude");
}

TEST(RunCaptured, PassesEachArgumentUnchangedAndCollectsBothOutputs) {
  FakeHome h;
  h.recording_tool("tool", "pwd\necho 'to err' >&2\nexit 3\n");
  // The arguments include a space, $HOME, backquotes, quotes and an empty string. The log shows
  // each one arriving as a single unchanged argument, so no shell expands them.
  auto r = run_captured("tool", {"a b", "$HOME", "`id`", "\"q\" 'x'", ""}, h.home());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->exit_code, 3);
  EXPECT_EQ(r->out, h.home().string() + "\n");
  EXPECT_EQ(r->err, "to err\n");
  EXPECT_EQ(FakeHome::read(h.log("tool")), "a b\n$HOME\n`id`\n\"q\" 'x'\n\n");
}

TEST(RunCaptured, DrainsLargeOutputsOnBothStreams) {
  FakeHome h;
  // 300000 bytes on each stream is more than a pipe buffers. Reading one stream to the end before
  // the other would therefore hang.
  h.script("chatty", "head -c 300000 /dev/zero >&2\nhead -c 300000 /dev/zero\n");
  auto r = run_captured("chatty", {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->out.size(), 300000u);
  EXPECT_EQ(r->err.size(), 300000u);
}

TEST(Spawn, MissingProgramGivesTheNotFoundError) {
  FakeHome h;
  auto r = spawn("no-such-tool", {}, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), os_error_text(ENOENT));
}

TEST(Spawn, KillGroupEndsTheProgramAndWhatItStarted) {
  FakeHome h;
  auto pids = h.root() / "pids";
  // The script records its own pid and that of the background sleep, then waits, so it ends only
  // when signalled.
  h.script("tree", "sleep 30 &\necho $$ $! > '" + pids.string() + "'\nwait\n");
  auto child = spawn("tree", {}, {});
  ASSERT_TRUE(child.ok());
  std::string text = FakeHome::read_eventually(pids);
  int leader = 0, grandchild = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "%d %d", &leader, &grandchild), 2);
  EXPECT_EQ(leader, child->pid());
  EXPECT_TRUE(testing::process_alive(grandchild));
  EXPECT_FALSE(child->wait_for(std::chrono::milliseconds(50)));  // still running

  child->kill_group();
  // A signalled child reports 128 plus the signal number, as a shell does.
  EXPECT_EQ(child->wait(), 128 + SIGKILL);
  for (int i = 0; i < 200 && testing::process_alive(grandchild); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(testing::process_alive(grandchild));
}

TEST(WriteAll, ABrokenPipeIsAnErrorNotASignal) {
  FakeHome h;
  h.script("deaf", "exit 0\n");
  auto child = spawn("deaf", {}, {Stdio::pipe, Stdio::null, Stdio::null, {}});
  ASSERT_TRUE(child.ok());
  child->wait();
  std::string big(1 << 20, 'x');
  // The child has exited, so nothing reads the pipe. The megabyte write returns false with errno
  // EPIPE instead of the process dying of SIGPIPE.
  EXPECT_FALSE(write_all(child->in.get(), big));
  EXPECT_EQ(errno, EPIPE);
}

}  // namespace
}  // namespace bm::proc
