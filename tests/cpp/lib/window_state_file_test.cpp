/*
 * Tests that window states survive formatting and parsing, that entries with wrongly typed or
 * non-object values are left out, and that widths and heights below the given floor are raised to
 * it. Text that is not JSON parses to no states. The write is checked by reading the file back and
 * by confirming that no temporary file remains.
 */
#include "lib/window_state_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace bm {
namespace {

TEST(WindowStateFile, RoundTripKeepsEveryKeptProperty) {
  const WindowStates states{{"main", {10, -20, 1400, 900, true, false, false}}};
  EXPECT_EQ(parse_window_states(format_window_states(states), 800, 520), states);
}

TEST(WindowStateFile, MalformedEntriesAreLeftOutAndSizesHaveAFloor) {
  const auto states = parse_window_states(
      R"({"main":{"x":1,"y":2,"width":300,"height":100,"maximized":true},
          "other":{"x":"1","y":2,"width":3,"height":4},
          "third":[1,2]})",
      800, 520);
  ASSERT_EQ(states.size(), 1u);
  // A width of 300 is raised to the floor of 800, and a height of 100 to 520, while maximized is
  // kept.
  EXPECT_EQ(states.at("main"), (WindowGeometry{1, 2, 800, 520, true, false, false}));
  EXPECT_TRUE(parse_window_states("not json", 800, 520).empty());
}

TEST(WindowStateFile, WrittenWholeAndReadBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("bm-wstate-" + std::to_string(::getpid()));
  // The test makes none of these folders, so the write has to create the missing parents.
  const auto file = dir / "kr.brellowmarsh.app" / kWindowStateFile;
  const WindowStates states{{"main", {0, 0, 1360, 860, false, false, false}}};
  ASSERT_TRUE(write_window_states(file, states));
  EXPECT_EQ(read_window_states(file, 800, 520), states);
  // The ".tmp~" file used for the whole-file write must not remain after it succeeds.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp~"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bm
