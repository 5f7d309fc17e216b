#include "store/trash.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/map_commands.hpp"
#include "store/temp_env.hpp"
#include "store/versions.hpp"

namespace bm {
namespace {

namespace fs = std::filesystem;
using testing::write_at;

std::string keys() {
  std::string s;
  for (const TrashEntry& e : list_trash_entries()) s += e.key + "=" + std::to_string(e.deleted_at) + " ";
  return s;
}

TEST(Trash, DeleteMovesTheFileUnderAKeyWithTheTime) {
  testing::TempEnv env;
  write_at(env.docs() / "회의.bmap", R"({"title":"회의록","mindMap":{"root":{"children":[{}]}}})", 1000);
  const std::int64_t before = now_ms();
  ASSERT_TRUE(delete_map("회의").ok());
  EXPECT_FALSE(fs::exists(env.docs() / "회의.bmap"));
  const auto entries = list_trash_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "회의-" + std::to_string(entries[0].deleted_at));
  EXPECT_GE(entries[0].deleted_at, before);  // from the key, not the older file time
  EXPECT_EQ(json::compact(list_trash()), R"([{"key":")" + entries[0].key +
                                             R"(","title":"회의록","deletedAt":)" +
                                             std::to_string(entries[0].deleted_at) + R"(,"nodeCount":2}])");
  Status missing = delete_map("회의");
  EXPECT_EQ(missing.error(), "삭제 실패: No such file or directory (os error 2)");
  EXPECT_EQ(delete_map("a/b").error(), "잘못된 문서 ID: a/b");
}

TEST(Trash, ListingOrderAndTimes) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  fs::create_directories(t);
  write_at(t / "a-b-300.bmap", "{}", 1);
  write_at(t / "handmade.bmap", "{}", 200);  // no time in the key: the file time
  write_at(t / "x-.bmap", "{}", 50);
  write_at(t / "same-300.bmap", "{}", 1);
  write_at(t / "bad-400.bmap", "{", 1);
  write_at(t / "other-500.txt", "{}", 1);
  std::string listed = keys();
  // equal times keep folder order
  std::string folder_order;
  for (const auto& e : fs::directory_iterator(t)) {
    const std::string stem = e.path().stem().string();
    if (stem == "a-b-300" || stem == "same-300") folder_order += stem + "=300 ";
  }
  EXPECT_EQ(listed, folder_order + "handmade=200 x-=50 ");
}

TEST(Trash, KeysAreCheckedBeforeAnyPathIsUsed) {
  testing::TempEnv env;
  const std::pair<std::string, const char*> cases[] = {
      {"", "잘못된 항목입니다"},     {"a/b", "잘못된 항목입니다"},
      {"a:b", "잘못된 항목입니다"},  {"a\\b", "잘못된 항목입니다"},
      {"a..b", "잘못된 항목입니다"}, {std::string("a\0b", 3), "잘못된 항목입니다"},
      {"a\nb", "잘못된 항목입니다"}, {"none-1", "휴지통에 없는 항목입니다"},
  };
  for (const auto& [key, error] : cases) {
    EXPECT_EQ(trash_entry_path(key).error(), error) << key;
    EXPECT_EQ(restore_trash(key).error(), error) << key;
    EXPECT_EQ(purge_trash(key).error(), error) << key;
  }
}

TEST(Trash, RestoreChoosesAFreeIdAndNeverOverwrites) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  fs::create_directories(t);
  write_at(t / "plan-100.bmap", R"({"title":"Plan"})", 5000);
  write_at(t / "plan-200.bmap", R"({"title":"Plan","v":2})", 6000);
  write_at(t / "untitled-300.bmap", R"({"mindMap":{}})", 7000);
  write_at(t / "broken-400.bmap", "{", 7000);
  write_at(env.docs() / "Plan.bmap", "{}", 8000);

  EXPECT_EQ(restore_trash("plan-200").value(), "Plan (2)");
  EXPECT_EQ(read_file(env.docs() / "Plan (2).bmap").value(), R"({"title":"Plan","v":2})");
  EXPECT_EQ(file_mtime_ms(env.docs() / "Plan (2).bmap"), 6000);  // moved, not rewritten
  EXPECT_EQ(read_file(env.docs() / "Plan.bmap").value(), "{}");
  EXPECT_EQ(restore_trash("untitled-300").value(), "untitled-300");
  EXPECT_NE(restore_trash("broken-400").error().find("line 1"), std::string::npos);
  // A dangling link under the title's name is a taken name, not a reason to fail.
  write_at(t / "gone-500.bmap", R"({"title":"Gone"})", 9000);
  fs::create_symlink(env.docs() / "nowhere", env.docs() / "Gone.bmap");
  EXPECT_EQ(restore_trash("gone-500").value(), "Gone (2)");
}

TEST(Trash, RestoredUnderAnotherIdTakesItsVersionsAlongAndLeavesTheNewMapsOwn) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  const fs::path old_versions = env.docs() / ".버전" / "M";
  fs::create_directories(t);
  fs::create_directories(old_versions);
  // M deleted at 1000, its edits held in the version of 900; a new "M" made since kept 1500.
  write_at(t / "M-1000.bmap", R"({"title":"M"})", 1);
  write_at(env.docs() / "M.bmap", R"({"title":"M"})", 1);
  for (const char* ts : {"500", "900", "1500"}) write_at(old_versions / (std::string(ts) + ".bmap"), ts, 1);
  write_at(old_versions / ".held", "900", 1);
  ASSERT_EQ(restore_trash("M-1000").value(), "M (2)");
  const auto stamps = [&](const char* id) {
    std::string s;
    for (std::int64_t ts : list_version_stamps(env.docs() / ".버전" / id)) s += std::to_string(ts) + " ";
    return s;
  };
  ASSERT_EQ(stamps("M (2)"), "900 500 ");
  EXPECT_EQ(read_file(env.docs() / ".버전" / "M (2)" / "900.bmap").value(), "900");
  EXPECT_EQ(read_file(env.docs() / ".버전" / "M (2)" / ".held").value(), "900");
  EXPECT_EQ(stamps("M"), "1500 ");
  EXPECT_FALSE(fs::exists(old_versions / ".held"));

  // An entry whose name has no time (made by hand) moves nothing.
  write_at(t / "handmade.bmap", R"({"title":"H"})", 1);
  fs::create_directories(env.docs() / ".버전" / "handmade");
  write_at(env.docs() / ".버전" / "handmade" / "1.bmap", "1", 1);
  EXPECT_EQ(restore_trash("handmade").value(), "H");
  EXPECT_EQ(stamps("handmade"), "1 ");
  EXPECT_EQ(stamps("H"), "");
}

TEST(Trash, MovingNeverReplacesAnExistingFile) {
  testing::TempEnv env;
  write_at(env.docs() / "a", "a", 1);
  write_at(env.docs() / "b", "b", 1);
  EXPECT_EQ(rename_no_replace(env.docs() / "a", env.docs() / "b"), EEXIST);
  EXPECT_EQ(read_file(env.docs() / "a").value(), "a");
  EXPECT_EQ(read_file(env.docs() / "b").value(), "b");
  EXPECT_EQ(rename_no_replace(env.docs() / "a", env.docs() / "c"), 0);
  EXPECT_EQ(read_file(env.docs() / "c").value(), "a");
}

TEST(Trash, Purge) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  EXPECT_TRUE(purge_trash(std::nullopt).ok());  // no folder: nothing to do
  fs::create_directories(t);
  write_at(t / "a-1.bmap", "{}", 1);
  write_at(t / "b-2.bmap", "{}", 1);
  write_at(t / "c-3.bmap", "not json", 1);
  ASSERT_TRUE(purge_trash("a-1").ok());
  EXPECT_EQ(keys(), "b-2=2 ");
  ASSERT_TRUE(purge_trash(std::nullopt).ok());
  EXPECT_EQ(keys(), "");
  EXPECT_TRUE(fs::exists(t / "c-3.bmap"));  // never listed, so never purged
}

}  // namespace
}  // namespace bm
