/*
 * Runs parse_command_line over a table of argument vectors and compares three things for each: the
 * mode, the one map to open, and the file arguments left unopened. It also checks the exact text
 * for an unknown option and the version line.
 */
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

namespace bm {
namespace {

using Mode = CommandLine::Mode;

TEST(CommandLine, FilesAndOptions) {
  const struct {
    std::vector<std::string> args;
    Mode mode;
    std::optional<std::string> open;
    std::vector<std::string> unopened;
  } cases[] = {
      {{"bm"}, Mode::editor, std::nullopt, {}},
      // As a launcher's %F and %U pass them: paths and file:// URIs, percent-encoded.
      {{"bm", "/home/u/Documents/회의 준비.bmap"}, Mode::editor, "회의 준비", {}},
      {{"bm", "file:///home/u/%ED%9A%8C%EC%9D%98%20%EC%A4%80%EB%B9%84.bmap"}, Mode::editor, "회의 준비", {}},
      {{"bm", "file:///tmp/a.bmap", "/tmp/b.bmap", "file:///tmp/c%20d.bmap"},
       Mode::editor,
       "a",
       {"/tmp/b.bmap", "/tmp/c d.bmap"}},
      // Not a map: passed on unchanged, so the page says it cannot open it.
      {{"bm", "/tmp/notes.txt"}, Mode::editor, "/tmp/notes.txt", {}},
      {{"bm", "https://example.com/a.bmap"}, Mode::editor, "https://example.com/a.bmap", {}},
      {{"bm", "file:relative"}, Mode::editor, "file:relative", {}},
      // --open wins over file arguments; the files are left unopened.
      {{"bm", "/tmp/a.bmap", "--open", "b"}, Mode::editor, "b", {"/tmp/a.bmap"}},
      {{"bm", "--", "-dash.bmap"}, Mode::editor, "-dash", {}},
      {{"bm", "--version"}, Mode::version, std::nullopt, {}},
      {{"bm", "--help"}, Mode::help, std::nullopt, {}},
      {{"bm", "-h"}, Mode::help, std::nullopt, {}},
      {{"bm", "--version", "--help"}, Mode::help, std::nullopt, {}},
      {{"bm", "--verbose"}, Mode::usage_error, std::nullopt, {}},
      {{"bm", "-x", "a.bmap"}, Mode::usage_error, std::nullopt, {}},
      {{"bm", "--open=a"}, Mode::usage_error, std::nullopt, {}},
  };
  // Joining the arguments as [bm][--help] lets each failed expectation name the case that caused
  // it.
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    const auto line = parse_command_line(c.args);
    EXPECT_EQ(line.mode, c.mode) << joined;
    EXPECT_EQ(line.open, c.open) << joined;
    EXPECT_EQ(line.unopened, c.unopened) << joined;
  }
}

TEST(CommandLine, AnUnknownOptionIsNamed) {
  // The message repeats the option exactly as typed. Only the separate "--open b" form is
  // accepted, since "--open=a" is a usage error.
  EXPECT_EQ(parse_command_line({"bm", "--frobnicate"}).error, "알 수 없는 옵션입니다: --frobnicate");
}

TEST(CommandLine, VersionNamesTheProduct) {
  EXPECT_EQ(version_text(), std::string("브렐로마시 ") + BM_VERSION + "\n");
}

}  // namespace
}  // namespace bm
