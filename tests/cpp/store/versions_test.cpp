#include "store/versions.hpp"

#include <gtest/gtest.h>

#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/map_commands.hpp"
#include "store/temp_env.hpp"
#include "support/other_process.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using testing::in_another_process;
using testing::write_at;

constexpr std::int64_t T = 1'700'000'000'000;

TEST(Versions, AutomaticSnapshotsAreTenMinutesApart) {
  testing::TempEnv env;
  const fs::path dir = env.docs() / ".버전" / "m";
  // No document file yet: nothing to copy and no folder made.
  EXPECT_FALSE(snapshot_doc_at("m", true, T).value());
  EXPECT_FALSE(fs::exists(dir));
  write_at(env.docs() / "m.bmap", R"({"title":"v1"})", 1000);
  EXPECT_TRUE(snapshot_doc_at("m", false, T).value());  // the first one is due at once
  EXPECT_EQ(read_file(dir / (std::to_string(T) + ".bmap")).value(), R"({"title":"v1"})");
  EXPECT_FALSE(snapshot_doc_at("m", false, T + 599'999).value());
  EXPECT_FALSE(snapshot_doc_at("m", false, T - 5).value());  // a newest stamp in the future is too recent
  EXPECT_TRUE(snapshot_doc_at("m", true, T + 10'000).value());
  EXPECT_TRUE(snapshot_doc_at("m", false, T + 610'000).value());
  EXPECT_EQ(list_version_stamps(dir), (std::vector<std::int64_t>{T + 610'000, T + 10'000, T}));
}

TEST(Versions, AnAncientNewestStampMakesAVersionDue) {
  // Stamps come from any name in the folder; one at the far end of the range must not overflow the
  // age computation (which would read as "too recent" and stop the history for good).
  testing::TempEnv env;
  const fs::path dir = env.docs() / ".버전" / "m";
  fs::create_directories(dir);
  write_at(env.docs() / "m.bmap", "{}", 1000);
  write_at(dir / "-9223372036854775808.txt", "", 1000);
  EXPECT_TRUE(snapshot_doc_at("m", false, T).value());
  EXPECT_FALSE(snapshot_doc_at("m", false, T + 1).value());
}

TEST(Versions, PruningKeepsTheNewestFifty) {
  testing::TempEnv env;
  const fs::path dir = env.docs() / ".버전" / "m";
  write_at(env.docs() / "m.bmap", "{}", 1000);
  for (const int existing : {50, 60}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < existing; ++i) write_at(dir / (std::to_string(T + i) + ".bmap"), "{}", 1000);
    ASSERT_TRUE(snapshot_doc_at("m", true, T + 1000).value());
    const auto stamps = list_version_stamps(dir);
    ASSERT_EQ(stamps.size(), 50u) << existing;
    EXPECT_EQ(stamps.front(), T + 1000);
    EXPECT_EQ(stamps.back(), T + existing - 49) << existing;
  }
}

TEST(Versions, EditsKeptWhileTheirSaveIsHeldBackOutliveThePruningUntilASave) {
  testing::TempEnv env;
  const fs::path dir = env.docs() / ".버전" / "m";
  write_at(env.docs() / "m.bmap", R"({"title":"m"})", 1000);
  ASSERT_TRUE(snapshot_content("m", "m", bj::parse(R"({"root":{"data":{"text":"유일"}}})")).value());
  const std::int64_t held = list_version_stamps(dir).front();
  // Sixty versions of the other side's file come after it: the held one stays, the limit is kept
  // for the others.
  for (int i = 1; i <= 60; ++i) ASSERT_TRUE(snapshot_doc_at("m", true, held + i).value());
  auto stamps = list_version_stamps(dir);
  EXPECT_EQ(stamps.size(), 51u);
  EXPECT_EQ(stamps.back(), held);
  EXPECT_NE(read_file(dir / (std::to_string(held) + ".bmap")).value().find("유일"), std::string::npos);
  // Once the edits are in the file, the held version goes with the oldest.
  ASSERT_TRUE(save_map("m", "m", bj::parse(R"({"root":{"data":{"text":"유일"}}})"), std::nullopt, {}).ok());
  ASSERT_TRUE(snapshot_doc_at("m", true, held + 100).value());
  stamps = list_version_stamps(dir);
  EXPECT_EQ(stamps.size(), 50u);
  EXPECT_GT(stamps.back(), held);
}

TEST(Versions, AHeldVersionOutlivesPruningByAnyProcessUntilASaveReleasesIt) {
  const struct {
    const char* name;
    bool renamed;  // the map gets another name (and id) after the hold
    bool saved;    // a save of the map gets through after the hold
    bool kept;
  } cases[] = {
      {"pruned by another process's snapshots", false, false, true},
      {"pruned after the map's rename", true, false, true},
      {"pruned after a save", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempEnv env;
    write_at(env.docs() / "m.bmap", R"({"title":"m"})", 1000);
    // The editor holds its user's edits, then is gone.
    ASSERT_TRUE(in_another_process([] {
      const auto kept = snapshot_content("m", "m", bj::parse(R"({"root":{"data":{"text":"유일"}}})"));
      return kept && *kept;
    }));
    const std::int64_t held = list_version_stamps(env.docs() / ".버전" / "m").front();
    std::string id = "m";
    if (c.renamed) id = rename_map("m", "n", {}).value();
    if (c.saved) {
      ASSERT_TRUE(save_map(id, id, bj::parse(R"({"root":{"data":{"text":"유일"}}})"), std::nullopt, {}).ok());
    }
    // Sixty snapshots as the MCP server takes them before its writes.
    for (int i = 1; i <= 60; ++i) ASSERT_TRUE(snapshot_doc_at(id, true, held + 1000 + i).value());
    const fs::path dir = env.docs() / ".버전" / id;
    const auto stamps = list_version_stamps(dir);
    EXPECT_EQ(stamps.size(), c.kept ? 51u : 50u);
    EXPECT_EQ(stamps.back() == held, c.kept);
    EXPECT_EQ(list_versions(id).value().size(), stamps.size()) << "only versions are listed";
    if (c.kept) {
      const auto text = read_file(dir / (std::to_string(held) + ".bmap"));
      EXPECT_TRUE(text && text->find("유일") != std::string::npos) << "the held version holds the edits";
    }
  }
}

TEST(Versions, TheListMarksTheHeldVersionUntilASaveReleasesIt) {
  testing::TempEnv env;
  write_at(env.docs() / "m.bmap", R"({"title":"m"})", 1000);
  ASSERT_TRUE(snapshot_doc_at("m", true, T).value());
  // Held by an editor that is gone since: only the folder tells of it.
  ASSERT_TRUE(in_another_process([] {
    const auto kept = snapshot_content("m", "m", bj::parse(R"({"root":{"data":{"text":"유일"}}})"));
    return kept && *kept;
  }));
  const std::int64_t held = list_version_stamps(env.docs() / ".버전" / "m").front();
  ASSERT_TRUE(snapshot_doc_at("m", true, held + 1000).value());
  auto listed = list_versions("m").value();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_FALSE(listed[0].as_object().contains("held"));
  const bj::value* marked = listed[1].as_object().if_contains("held");
  ASSERT_NE(marked, nullptr) << json::compact(listed);
  EXPECT_EQ(*marked, true);
  EXPECT_FALSE(listed[2].as_object().contains("held"));
  ASSERT_TRUE(save_map("m", "m", bj::parse(R"({"root":{"data":{"text":"유일"}}})"), std::nullopt, {}).ok());
  listed = list_versions("m").value();
  for (const auto& v : listed) EXPECT_FALSE(v.as_object().contains("held"));
}

TEST(Versions, StampsComeFromTheNameBeforeTheLastDot) {
  testing::TempEnv env;
  const fs::path dir = env.docs() / ".버전" / "m";
  fs::create_directories(dir / "77");
  for (const char* name :
       {"123.txt", "+5.bmap", "-3.bmap", "abc.bmap", "1.2.bmap", "99999999999999999999.bmap"})
    write_at(dir / name, "{}", 1000);
  EXPECT_EQ(list_version_stamps(dir), (std::vector<std::int64_t>{123, 77, 5, -3}));
  EXPECT_TRUE(list_version_stamps(env.docs() / "none").empty());
}

TEST(Versions, ListAndReadNormaliseStoredDocuments) {
  testing::TempEnv env;
  const fs::path dir = env.docs() / ".버전" / "m";
  fs::create_directories(dir);
  write_at(dir / "300.bmap", R"({"title":"Third","mindMap":{"root":{"children":[{}]}}})", 1000);
  write_at(dir / "200.bmap", R"({"title":)", 1000);
  write_at(dir / "100.bmap", R"({"title":7})", 1000);
  write_at(dir / "400.txt", "{}", 1000);  // a stamp without a version file
  EXPECT_EQ(json::compact(list_versions("m").value()),
            R"([{"ts":300,"nodeCount":2,"title":"Third"},{"ts":100,"nodeCount":1,"title":"m"}])");
  auto third = read_version("m", 300);
  ASSERT_TRUE(third.ok());
  EXPECT_EQ(third->at("title"), "Third");
  EXPECT_EQ(third->at("mindMap").at("layout"), "mindMap");
  EXPECT_FALSE(third->contains("id"));
  auto broken = read_version("m", 200);
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("line 1"), std::string::npos) << broken.error();
  EXPECT_EQ(read_version("m", 400).error(), "버전을 찾을 수 없습니다");
  EXPECT_EQ(json::compact(list_versions("other").value()), "[]");
}

TEST(Versions, RefuseInvalidIdsBeforeBuildingAPath) {
  testing::TempEnv env;
  for (const char* id : {"a/b", "a\\b", ".x", "..", ""}) {
    const std::string expected = std::string("잘못된 문서 ID: ") + id;
    EXPECT_EQ(versions_dir(id).error(), expected);
    EXPECT_EQ(snapshot_map(id).error(), expected);
    EXPECT_EQ(list_versions(id).error(), expected);
    EXPECT_EQ(read_version(id, 1).error(), expected);
  }
}

}  // namespace
}  // namespace bm
