#include "store/map_commands.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using testing::write_at;

struct OwnSaves {
  std::map<std::string, std::int64_t> table;
  RecordOwnSave recorder() {
    return [this](const std::string& id, std::int64_t mtime) { table[id] = mtime; };
  }
};

bj::object file_json(const fs::path& p) { return json::parse(read_file(p).value()).value().get_object(); }

TEST(MapCommands, SaveCreatesOrUpdatesAndRecordsTheOwnSave) {
  testing::TempEnv env;
  OwnSaves own;
  auto mtime =
      save_map("new", "제목", json::parse(R"({"layout":"timeline","root":{"data":{"text":"r"}}})").value(),
               own.recorder());
  ASSERT_TRUE(mtime.ok()) << mtime.error();
  EXPECT_EQ(own.table.at("new"), *mtime);
  EXPECT_EQ(*mtime, file_mtime_ms(env.docs() / "new.bmap"));
  bj::object saved = file_json(env.docs() / "new.bmap");
  EXPECT_EQ(saved.at("title"), "제목");
  EXPECT_EQ(saved.at("createdAt"), saved.at("updatedAt"));
  EXPECT_EQ(json::compact(saved.at("mindMap")), R"({"layout":"timeline","root":{"data":{"text":"r"}}})");
  // No version for the first save of a new id.
  EXPECT_FALSE(fs::exists(env.docs() / ".버전" / "new"));

  // A null map object is written as it is; loading repairs it without writing.
  ASSERT_TRUE(save_map("new", "제목", nullptr, own.recorder()).ok());
  EXPECT_TRUE(file_json(env.docs() / "new.bmap").at("mindMap").is_null());
  auto loaded = load_map("new");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->at("mindMap").at("root").at("data").at("text"), "제목");
  EXPECT_EQ(loaded->at("id"), "new");
  EXPECT_EQ(loaded->at("mtime"), file_mtime_ms(env.docs() / "new.bmap"));
  EXPECT_TRUE(file_json(env.docs() / "new.bmap").at("mindMap").is_null());
  // The second save found a file without versions: it took one.
  EXPECT_EQ(std::distance(fs::directory_iterator(env.docs() / ".버전" / "new"), fs::directory_iterator()), 1);

  EXPECT_EQ(save_map("a/b", "t", nullptr, own.recorder()).error(), "잘못된 문서 ID: a/b");
  EXPECT_EQ(own.table.size(), 1u);
}

TEST(MapCommands, SaveOverwritesADamagedFile) {
  testing::TempEnv env;
  write_at(env.docs() / "d.bmap", "{broken", 1000);
  ASSERT_TRUE(save_map("d", "T", bj::object(), nullptr).ok());
  EXPECT_EQ(file_json(env.docs() / "d.bmap").at("title"), "T");
  EXPECT_EQ(load_map("x").error(), "문서를 찾을 수 없습니다: x");
}

TEST(MapCommands, LoadMapDoesNotAddFormat) {
  testing::TempEnv env;
  write_at(
      env.docs() / "m.bmap",
      R"({"title":"T","mindMap":{"root":{"data":{"text":"r","uid":"u"},"children":[]},"layout":"mindMap"}})",
      1000);
  auto m = load_map("m");
  ASSERT_TRUE(m.ok());
  EXPECT_FALSE(m->contains("format"));
  EXPECT_EQ(
      json::compact(*m),
      R"({"title":"T","mindMap":{"root":{"data":{"text":"r","uid":"u"},"children":[]},"layout":"mindMap"},"id":"m","mtime":1000})");
}

TEST(MapCommands, CreateMap) {
  testing::TempEnv env;
  OwnSaves own;
  EXPECT_EQ(create_map("   ", std::nullopt, std::nullopt, own.recorder()).value(), "새 마인드맵");
  EXPECT_EQ(create_map("", "  ", std::nullopt, own.recorder()).value(), "새 마인드맵 (2)");
  EXPECT_EQ(own.table.count("새 마인드맵 (2)"), 1u);
  EXPECT_EQ(create_map(" Plan ", "# Plan\n- a", "fishbone", nullptr).value(), "Plan");
  bj::object plan = file_json(env.docs() / "Plan.bmap");
  EXPECT_EQ(plan.at("title"), "Plan");
  EXPECT_EQ(plan.at("mindMap").at("layout"), "fishbone");
  EXPECT_EQ(plan.at("mindMap").at("root").at("data").at("text"), "Plan");
  EXPECT_EQ(plan.at("mindMap").at("root").at("children").as_array().size(), 1u);
  EXPECT_EQ(create_map("Two", "# A\n# B", std::nullopt, nullptr).value(), "Two");
  bj::object two = file_json(env.docs() / "Two.bmap");
  EXPECT_EQ(two.at("mindMap").at("layout"), "mindMap");
  EXPECT_EQ(two.at("mindMap").at("root").at("data").at("text"), "Two");
  EXPECT_EQ(two.at("mindMap").at("root").at("children").as_array().size(), 2u);
  EXPECT_EQ(create_map(". .a", std::nullopt, std::nullopt, nullptr).error(), "잘못된 문서 ID: .a");
}

// Runs each step function 40 times in a process of its own, at the same time; a failed step ends
// that process with an error. Returns the number of maps in the documents folder afterwards.
constexpr int kSteps = 40;
std::size_t maps_after_concurrent_steps(const testing::TempEnv& env,
                                        const std::vector<std::function<bool(int)>>& writers) {
  std::vector<pid_t> pids;
  for (const auto& step : writers) {
    const pid_t w = ::fork();
    EXPECT_GE(w, 0);
    if (w == 0) {
      for (int i = 0; i < kSteps; ++i) {
        if (!step(i)) ::_exit(1);
      }
      ::_exit(0);
    }
    pids.push_back(w);
  }
  for (pid_t w : pids) {
    int status = 0;
    EXPECT_EQ(::waitpid(w, &status, 0), w);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::size_t maps = 0;
  for (const auto& e : fs::directory_iterator(env.docs())) maps += e.path().extension() == ".bmap";
  return maps;
}

// The editor and an MCP server create maps of one title at the same time: every creation keeps its
// own file, none replaces a map the other process has just made.
TEST(MapCommands, ConcurrentCreationsNeverOverwrite) {
  testing::TempEnv env;
  const auto create = [](int) { return create_map("같은 제목", std::nullopt, std::nullopt, nullptr).ok(); };
  EXPECT_EQ(maps_after_concurrent_steps(env, {create, create}), 2u * kSteps);
}

// A rename to a title that another process is creating maps of at the same moment: the renamed map
// takes a free id and replaces none of the new ones.
TEST(MapCommands, RenameNeverOverwritesAMapCreatedMeanwhile) {
  testing::TempEnv env;
  for (int i = 0; i < kSteps; ++i)
    ASSERT_TRUE(create_map("m" + std::to_string(i), std::nullopt, std::nullopt, nullptr).ok());
  const auto create = [](int) { return create_map("같은 제목", std::nullopt, std::nullopt, nullptr).ok(); };
  const auto rename = [](int i) { return rename_map("m" + std::to_string(i), "같은 제목", nullptr).ok(); };
  EXPECT_EQ(maps_after_concurrent_steps(env, {create, rename}), 2u * kSteps);
}

TEST(MapCommands, RenameMap) {
  testing::TempEnv env;
  OwnSaves own;
  ASSERT_TRUE(create_map("Plan", std::nullopt, std::nullopt, nullptr).ok());
  ASSERT_TRUE(create_map("Plan", std::nullopt, std::nullopt, nullptr).ok());  // "Plan (2)"
  fs::create_directories(env.docs() / ".버전" / "Plan (2)");
  write_at(env.docs() / ".버전" / "Plan (2)" / "1.bmap", "{}", 1);

  // Same stem: only the stored title changes.
  EXPECT_EQ(rename_map("Plan", " Plan ", own.recorder()).value(), "Plan");
  // Its own id counts as taken, so "Plan (2)" moves on to "Plan (3)", versions with it.
  EXPECT_EQ(rename_map("Plan (2)", "Plan", own.recorder()).value(), "Plan (3)");
  EXPECT_FALSE(fs::exists(env.docs() / "Plan (2).bmap"));
  EXPECT_TRUE(fs::exists(env.docs() / ".버전" / "Plan (3)" / "1.bmap"));
  EXPECT_EQ(own.table.at("Plan (3)"), file_mtime_ms(env.docs() / "Plan (3).bmap"));
  // A blank title is stored empty and the id becomes "제목 없음".
  EXPECT_EQ(rename_map("Plan (3)", "  ", nullptr).value(), "제목 없음");
  EXPECT_EQ(file_json(env.docs() / "제목 없음.bmap").at("title"), "");
  EXPECT_EQ(rename_map("none", "x", nullptr).error(), "문서를 찾을 수 없습니다: none");
  // A move to a new id keeps the map's creation time, as any save does.
  write_at(env.docs() / "old.bmap", R"({"title":"old","createdAt":5})", 1);
  EXPECT_EQ(rename_map("old", "new", nullptr).value(), "new");
  EXPECT_EQ(file_json(env.docs() / "new.bmap").at("createdAt"), 5);
}

}  // namespace
}  // namespace bm
