#include "lib/app_state.hpp"

#include <gtest/gtest.h>

namespace bm {
namespace {

TEST(OwnSaves, OneEntryPerIdHoldingTheLastWrite) {
  AppState state;
  for (int i = 1; i <= 10; ++i) state.record_own_save("plan", 1000 + i);
  EXPECT_EQ(state.own_saves(), (OwnSaves{{"plan", 1010}}));
}

TEST(OwnSaves, RenameAddsTheNewIdAndKeepsTheOld) {
  AppState state;
  state.record_own_save("새 마인드맵", 5);
  state.record_own_save("회의", 7);  // the rename writes the new id
  EXPECT_EQ(state.own_saves(), (OwnSaves{{"새 마인드맵", 5}, {"회의", 7}}));
}

TEST(OwnSaves, CopyIsASnapshot) {
  AppState state;
  state.record_own_save("a", 1);
  const OwnSaves copy = state.own_saves();
  state.record_own_save("a", 2);
  EXPECT_EQ(copy.at("a"), 1);
}

TEST(PendingOpen, TakenOnce) {
  AppState state(std::string("plan"));
  EXPECT_EQ(state.take_pending_open(), "plan");
  EXPECT_EQ(state.take_pending_open(), std::nullopt);
  EXPECT_EQ(AppState().take_pending_open(), std::nullopt);
}

}  // namespace
}  // namespace bm
