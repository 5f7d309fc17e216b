/*
 * Checks that complete_save_name appends the extension unless the chosen name already ends in it
 * in any letter case. It asks again only when the appended extension produced the name of an
 * existing file.
 */
#include "platform/save_name.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace bm {
namespace {

TEST(CompleteSaveName, AddsTheExtensionAndAsksAgainOnlyWhenTheCompletedNameIsTaken) {
  const auto dir = std::filesystem::temp_directory_path() / ("bm-save-name-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Only 지도.pdf exists, so only typing "지도" asks again. An empty extension leaves the name as
  // chosen, and another extension is appended after ".pdf".
  std::ofstream(dir / "지도.pdf") << "old";
  struct Case {
    const char* chosen;
    const char* extension;
    const char* path;
    bool ask_again;
  } cases[] = {
      {"지도", "pdf", "지도.pdf", true},  // the typed name was free, the completed one is not
      {"새 지도", "pdf", "새 지도.pdf", false},
      {"지도.pdf", "pdf", "지도.pdf", false},  // the dialog itself asked about this name
      {"지도.PDF", "pdf", "지도.PDF", false},
      {"지도.pdf", "docx", "지도.pdf.docx", false},
      {"지도", "", "지도", false},
  };
  for (const auto& c : cases) {
    auto got = complete_save_name(dir / c.chosen, c.extension);
    EXPECT_EQ(got.path, dir / c.path) << c.chosen;
    EXPECT_EQ(got.ask_again, c.ask_again) << c.chosen;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bm
