#include "lib/app_state.hpp"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(OwnSaves, OneEntryPerIdHoldingTheLastWrite) {
  AppState state;
  for (int i = 1; i <= 10; ++i) state.record_own_save("plan", {1000 + i, 5});
  EXPECT_EQ(state.own_saves(), (OwnSaves{{"plan", {1010, 5}}}));
}

TEST(OwnSaves, RenameAddsTheNewIdAndKeepsTheOld) {
  AppState state;
  state.record_own_save("새 마인드맵", {5, 1});
  state.record_own_save("회의", {7, 1});  // the rename writes the new id
  EXPECT_EQ(state.own_saves(), (OwnSaves{{"새 마인드맵", {5, 1}}, {"회의", {7, 1}}}));
}

TEST(OwnSaves, CopyIsASnapshot) {
  AppState state;
  state.record_own_save("a", {1, 1});
  const OwnSaves copy = state.own_saves();
  state.record_own_save("a", {2, 1});
  EXPECT_EQ(copy.at("a").mtime_ms, 1);
}

TEST(OwnSaves, ForgettingDropsOnlyThatId) {
  AppState state;
  state.record_own_save("a", {1, 1});
  state.record_own_save("b", {2, 1});
  state.forget_own_save("a");
  state.forget_own_save("never saved");
  EXPECT_EQ(state.own_saves(), (OwnSaves{{"b", {2, 1}}}));
}

// The last time seen is that of the latest load or own save; forgetting the own save
// (a restore) does not make the process forget what the page holds.
TEST(LastSeen, TheLatestLoadOrOwnSave) {
  AppState state;
  EXPECT_EQ(state.last_seen("m"), std::nullopt);
  state.record_load("m", {10, 1});
  EXPECT_EQ(state.last_seen("m"), (SeenFile{10, 1}));
  state.record_own_save("m", {20, 2});
  EXPECT_EQ(state.last_seen("m"), (SeenFile{20, 2}));
  state.record_load("m", {15, 3});  // a file put back with an older time, loaded again
  EXPECT_EQ(state.last_seen("m"), (SeenFile{15, 3}));
  state.forget_own_save("m");
  EXPECT_EQ(state.last_seen("m"), (SeenFile{15, 3}));
  EXPECT_EQ(state.own_saves(), OwnSaves{});
}

TEST(PendingOpen, TakenOnce) {
  AppState state(std::string("plan"));
  EXPECT_EQ(state.take_pending_open(), "plan");
  EXPECT_EQ(state.take_pending_open(), std::nullopt);
  EXPECT_EQ(AppState().take_pending_open(), std::nullopt);
}

}  // namespace
}  // namespace bm
