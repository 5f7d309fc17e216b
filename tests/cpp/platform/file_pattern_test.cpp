/*
 * Checks that extension_pattern turns an extension into an fnmatch pattern. The pattern matches
 * names that end in a dot and that extension in any letter case, and glob characters such as * and
 * [ are matched literally.
 */
#include "platform/file_pattern.hpp"

#include <fnmatch.h>
#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(ExtensionPattern, ListsFilesWhateverTheCaseOfTheirExtension) {
  struct Case {
    const char* extension;
    const char* name;
    bool listed;
  } cases[] = {
      {"md", "README.MD", true},  {"md", "notes.md", true},
      {"md", "notes.Md", true},   {"xmind", "회의록.XMIND", true},
      {"md", "notes.mdx", false}, {"md", "md", false},
      {"mp3", "song.MP3", true},  {"mp3", "song.mp4", false},
      {"*", "a.b", false},        {"*", "a.*", true},
      {"[a]", "x.[a]", true},     {"[a]", "x.a", false},
  };
  for (const auto& c : cases) {
    const std::string pattern = extension_pattern(c.extension);
    // GTK matches its patterns as fnmatch does, without case folding.
    EXPECT_EQ(fnmatch(pattern.c_str(), c.name, 0) == 0, c.listed)
        << c.extension << " " << c.name << " " << pattern;
  }
  // Each letter becomes a bracket of its lower and upper case, so "md" gives *.[mM][dD].
  EXPECT_EQ(extension_pattern("md"), "*.[mM][dD]");
}

}  // namespace
}  // namespace bm
