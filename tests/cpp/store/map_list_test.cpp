/*
 * Checks how the map list is built from the documents folder: which files count as maps, where
 * titles and node counts come from, newest-first order with ties kept in folder order, cached
 * summaries reused until a file's modification time changes, and removal of stale temporary files
 * from interrupted saves.
 */
#include "store/map_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace fs = std::filesystem;

using testing::write_at;

// Renders each summary as one line of id, title, update time and node count, so a whole listing
// compares as one string.
std::string listing() {
  std::string s;
  for (const MapSummary& m : list_map_summaries())
    s +=
        m.id + "|" + m.title + "|" + std::to_string(m.updated_at) + "|" + std::to_string(m.node_count) + "\n";
  return s;
}

TEST(MapList, FiltersAndSortsNewestFirst) {
  testing::TempEnv env;
  const fs::path d = env.docs();
  // The node count covers every node from the root down: the root, its two children and one
  // grandchild give 4.
  write_at(d / "old.bmap", R"({"title":"Old","mindMap":{"root":{"children":[{},{"children":[{}]}]}}})", 1000);
  // A title that is not a string falls back to the id, and a file without a map still counts as
  // one node.
  write_at(d / "new.bmap", R"({"title":5})", 3000);
  write_at(d / "empty.bmap", R"({"title":"","mindMap":{"root":{}}})", 2000);
  write_at(d / "broken.bmap", R"({"title":)", 4000);
  write_at(d / ".hidden.bmap", R"({})", 5000);
  write_at(d / "caps.BMAP", R"({})", 6000);
  write_at(d / ".bmap", R"({})", 7000);
  write_at(d / "x.bmap.tmp~", R"({})", 8000);
  fs::create_directory(d / "folder.bmap");
  fs::create_directories(d / ".휴지통");
  write_at(d / ".휴지통" / "gone-1.bmap", R"({})", 9000);
  // Only the three parseable, lowercase .bmap files with a name before the extension appear,
  // newest modification time first.
  EXPECT_EQ(listing(), "new|new|3000|1\nempty||2000|1\nold|Old|1000|4\n");
  EXPECT_EQ(json::compact(summary_to_json(list_map_summaries().front())),
            R"({"id":"new","title":"new","updatedAt":3000,"nodeCount":1})");

  // The damaged map appears as soon as it is repaired.
  write_at(d / "broken.bmap", R"({"title":"Fixed"})", 4000);
  EXPECT_EQ(listing().substr(0, listing().find('\n')), "broken|Fixed|4000|1");
}

TEST(MapList, SameTimeKeepsFolderOrder) {
  testing::TempEnv env;
  for (const char* id : {"a", "b", "c", "d"}) write_at(env.docs() / (std::string(id) + ".bmap"), "{}", 5000);
  std::string folder_order;
  for (const auto& e : fs::directory_iterator(env.docs())) folder_order += e.path().stem().string();
  std::string listed;
  for (const MapSummary& m : list_map_summaries()) listed += m.id;
  // Equal times keep the folder's own order, so the sort is stable.
  EXPECT_EQ(listed, folder_order);
}

TEST(MapList, CacheServesUntilTheModificationTimeChanges) {
  testing::TempEnv env;
  const fs::path p = env.docs() / "m.bmap";
  write_at(p, R"({"title":"First"})", 10'000);
  EXPECT_EQ(listing(), "m|First|10000|1\n");
  // Another program rewrites the file but keeps its time: this process still shows the cached data.
  write_at(p, R"({"title":"Second","mindMap":{"root":{"children":[{}]}}})", 10'000);
  EXPECT_EQ(listing(), "m|First|10000|1\n");
  // One millisecond later is enough for the file to be read again, now with two nodes.
  write_at(p, R"({"title":"Second","mindMap":{"root":{"children":[{}]}}})", 10'001);
  EXPECT_EQ(listing(), "m|Second|10001|2\n");
}

// Saves killed between writing their temporary file and the rename leave it behind; the list pass
// clears those older than an hour, and nothing of any other name or kind.
TEST(MapList, RemovesLeftoverTemporaryFilesOlderThanAnHour) {
  testing::TempEnv env;
  const fs::path d = env.docs();
  const std::int64_t old = now_ms() - 2 * 3'600'000, fresh = now_ms() - 59 * 60'000;
  const struct {
    const char* name;
    std::int64_t mtime;
    bool removed;
  } files[] = {
      {"plan.0123456789ab.tmp~", old, true},
      {"a.b c.fedcba987654.tmp~", old, true},
      {"회의.00000000ffff.tmp~", old, true},
      {"fresh.0123456789ab.tmp~", fresh, false},  // a save may still be running
      {"upper.0123456789AB.tmp~", old, false},
      {"short.0123456789a.tmp~", old, false},
      {"long.0123456789abc.tmp~", old + 1, false},
      {"dash-0123456789ab.tmp~", old, false},
      {".0123456789ab.tmp~", old, false},
      {"plan.0123456789ab.tmp", old, false},
      {"plan.bmap.tmp~", old, false},
      {"notes.txt", old, false},
  };
  // Only regular files in the folder itself are cleared, named as a non-empty stem, a dot, exactly
  // twelve lowercase hex digits and .tmp~, and only once older than an hour.
  for (const auto& f : files) write_at(d / f.name, "x", f.mtime);
  write_at(d / "m.bmap", "{}", old);
  fs::create_directories(d / "dir.0123456789ab.tmp~");
  fs::create_directories(d / ".버전" / "m");
  write_at(d / ".버전" / "m" / "1.0123456789ab.tmp~", "x", old);
  fs::create_symlink(d / "notes.txt", d / "link.0123456789ab.tmp~");

  // Listing is what runs the cleanup, and no temporary file shows up as a map.
  EXPECT_EQ(listing(), "m|m|" + std::to_string(old) + "|1\n");
  for (const auto& f : files) EXPECT_EQ(fs::exists(d / f.name), !f.removed) << f.name;
  EXPECT_TRUE(fs::is_directory(d / "dir.0123456789ab.tmp~"));
  EXPECT_TRUE(fs::exists(d / ".버전" / "m" / "1.0123456789ab.tmp~"));
  EXPECT_TRUE(fs::is_symlink(d / "link.0123456789ab.tmp~"));
}

TEST(MapList, MissingFolderGivesAnEmptyListAndIsCreated) {
  testing::TempEnv env;
  fs::remove_all(env.docs());
  EXPECT_TRUE(list_map_summaries().empty());
  // An absent folder is not an error: the list is empty and the folder exists afterwards.
  EXPECT_TRUE(fs::is_directory(env.docs()));
}

}  // namespace
}  // namespace bm
