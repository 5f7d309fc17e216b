#include "store/map_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"
#include "store/versions.hpp"
#include "support/unprivileged.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using testing::write_at;

struct OwnSaves {
  std::map<std::string, std::int64_t> table;
  RecordOwnSave recorder() {
    return [this](const std::string& id, const SeenFile& written) { table[id] = written.mtime_ms; };
  }
};

bj::object file_json(const fs::path& p) { return json::parse(read_file(p).value()).value().get_object(); }

TEST(MapCommands, SaveCreatesOrUpdatesAndRecordsTheOwnSave) {
  testing::TempEnv env;
  OwnSaves own;
  auto mtime =
      save_map("new", "제목", json::parse(R"({"layout":"timeline","root":{"data":{"text":"r"}}})").value(),
               std::nullopt, own.recorder());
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
  ASSERT_TRUE(save_map("new", "제목", nullptr, seen_file(env.docs() / "new.bmap"), own.recorder()).ok());
  EXPECT_TRUE(file_json(env.docs() / "new.bmap").at("mindMap").is_null());
  auto loaded = load_map("new");
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->at("mindMap").at("root").at("data").at("text"), "제목");
  EXPECT_EQ(loaded->at("id"), "new");
  EXPECT_EQ(loaded->at("mtime"), file_mtime_ms(env.docs() / "new.bmap"));
  EXPECT_TRUE(file_json(env.docs() / "new.bmap").at("mindMap").is_null());
  // The second save found a file without versions: it took one.
  EXPECT_EQ(std::distance(fs::directory_iterator(env.docs() / ".버전" / "new"), fs::directory_iterator()), 1);

  EXPECT_EQ(save_map("a/b", "t", nullptr, std::nullopt, own.recorder()).error(), "잘못된 문서 ID: a/b");
  EXPECT_EQ(own.table.size(), 1u);
}

TEST(MapCommands, SaveOverwritesADamagedFile) {
  testing::TempEnv env;
  write_at(env.docs() / "d.bmap", "{broken", 1000);
  ASSERT_TRUE(save_map("d", "T", bj::object(), std::nullopt, nullptr).ok());
  EXPECT_EQ(file_json(env.docs() / "d.bmap").at("title"), "T");
  EXPECT_EQ(load_map("x").error(), "문서를 찾을 수 없습니다: x");
}

// The page saves what it holds; a file written by someone else since it last loaded or saved the
// map is kept as a version first, even when the ten-minute spacing says no version is due.
TEST(MapCommands, SaveKeepsAnUnseenFileAsAVersion) {
  testing::TempEnv env;
  const fs::path file = env.docs() / "m.bmap";
  write_at(file, R"({"title":"loaded"})", 1000);
  const fs::path versions = env.docs() / ".버전" / "m";
  fs::create_directories(versions);
  write_at(versions / (std::to_string(now_ms()) + ".bmap"), "{}", 1000);  // a version just taken
  const auto version_texts = [&] {
    std::vector<std::string> texts;
    for (std::int64_t ts : list_version_stamps(versions))
      texts.push_back(read_file(versions / (std::to_string(ts) + ".bmap")).value());
    return texts;
  };

  // Seen as it is: no version is due.
  SeenFile seen;
  const RecordOwnSave record = [&](const std::string&, const SeenFile& written) { seen = written; };
  auto saved = save_map("m", "page", bj::object(), seen_file(file), record);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(version_texts().size(), 1u);

  // Written from outside since (a newer time, an older one put back by a copy that keeps times, or
  // the very time of the page's save), or never seen by this process: the file as it is becomes the
  // newest version.
  const struct {
    const char* what;
    std::int64_t outside_mtime;  // 0: the time of the page's last save
    bool seen_before;
  } cases[] = {{"newer", *saved + 5000, true},
               {"older", 2000, true},
               {"same time", 0, true},
               {"never seen", 3000, false}};
  for (const auto& c : cases) {
    const std::string outside = std::string(R"({"title":")") + c.what + R"("})";
    write_at(file, outside, c.outside_mtime != 0 ? c.outside_mtime : seen.mtime_ms);
    const std::size_t count = version_texts().size();
    // Versions are named by the millisecond: let the clock pass the newest one.
    while (now_ms() <= list_version_stamps(versions).front()) {
    }
    saved = save_map("m", "page", bj::object(), c.seen_before ? std::optional(seen) : std::nullopt, record);
    ASSERT_TRUE(saved.ok()) << saved.error();
    ASSERT_EQ(version_texts().size(), count + 1) << c.what;
    EXPECT_EQ(version_texts().front(), outside) << c.what;
    EXPECT_EQ(file_json(file).at("title"), "page");
  }
}

// As an unprivileged user (file modes mean nothing to root): a map made read-only is refused with
// the save error and left byte for byte as it was, although its folder is writable.
TEST(MapCommands, SaveRefusesAReadOnlyMap) {
  testing::TempEnv env;
  const fs::path file = env.docs() / "ro.bmap";
  write_at(file, R"({"title":"지킬 것"})", 1000);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(env.docs().c_str(), 0777), 0);
  const auto reply = testing::run_unprivileged([seen = seen_file(file)] {
    auto r = save_map("ro", "덮어쓰기", bj::object(), seen, nullptr);
    return r ? std::string("saved") : r.error();
  });
  if (!reply) GTEST_SKIP() << "running as root without the right to switch to an unprivileged user";
  EXPECT_EQ(*reply, "저장 실패: Permission denied (os error 13)");
  EXPECT_EQ(read_file(file).value(), R"({"title":"지킬 것"})");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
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

// An outline deeper than a map file can hold is refused before a file is made: such a file would
// be written but never read again.
TEST(MapCommands, CreateMapRefusesAnOutlineDeeperThanAMapHolds) {
  testing::TempEnv env;
  const auto outline = [](int levels) {
    std::string md = "# Deep\n";
    for (int i = 0; i < levels; ++i) md += std::string(2 * i, ' ') + "- " + std::to_string(i) + "\n";
    return md;
  };
  auto deep = create_map("Deep", outline(1022), std::nullopt, nullptr);
  ASSERT_TRUE(deep) << deep.error();
  EXPECT_EQ(*deep, "Deep");
  auto deeper = create_map("Deeper", outline(1023), std::nullopt, nullptr);
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error(), "개요가 너무 깊어 맵을 만들 수 없습니다 (최대 1022단계)");
  EXPECT_FALSE(fs::exists(env.docs() / "Deeper.bmap"));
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

// A map whose file cannot be removed (here a sticky folder, where only the file's owner may remove
// it) keeps its name: the new file is taken back, the old one, its versions and the own saves stay
// as they were, and the reply says why.
TEST(MapCommands, RenameThatCannotRemoveTheOldFileHappensNotAtAll) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root";
  testing::TempEnv env;
  const std::string text = R"({"title":"M","mindMap":{"root":{"data":{"text":"M"},"children":[]}}})";
  write_at(env.docs() / "M.bmap", text, 1000);
  fs::create_directories(env.docs() / ".버전" / "M");
  write_at(env.docs() / ".버전" / "M" / "1.bmap", "{}", 1);
  ASSERT_EQ(::chmod(env.docs().c_str(), 01777), 0);
  const auto reply = testing::run_unprivileged([] {
    bool recorded = false;
    auto r = rename_map("M", "Mnew", [&](const std::string&, const SeenFile&) { recorded = true; });
    return (r ? "renamed to " + *r : r.error()) + (recorded ? " (recorded)" : "");
  });
  if (!reply) GTEST_SKIP() << "running as root without the right to switch to an unprivileged user";
  EXPECT_EQ(*reply, "원래 파일을 지우지 못했습니다: Operation not permitted (os error 1)");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(env.docs())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".버전", "M.bmap"}));
  EXPECT_EQ(read_file(env.docs() / "M.bmap").value(), text);
  EXPECT_TRUE(fs::exists(env.docs() / ".버전" / "M" / "1.bmap"));
}

}  // namespace
}  // namespace bm
