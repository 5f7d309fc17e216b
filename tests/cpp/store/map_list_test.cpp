#include "store/map_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/json.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace fs = std::filesystem;

using testing::write_at;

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
  write_at(d / "old.bmap", R"({"title":"Old","mindMap":{"root":{"children":[{},{"children":[{}]}]}}})", 1000);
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
  write_at(p, R"({"title":"Second","mindMap":{"root":{"children":[{}]}}})", 10'001);
  EXPECT_EQ(listing(), "m|Second|10001|2\n");
}

TEST(MapList, MissingFolderGivesAnEmptyListAndIsCreated) {
  testing::TempEnv env;
  fs::remove_all(env.docs());
  EXPECT_TRUE(list_map_summaries().empty());
  EXPECT_TRUE(fs::is_directory(env.docs()));
}

}  // namespace
}  // namespace bm
