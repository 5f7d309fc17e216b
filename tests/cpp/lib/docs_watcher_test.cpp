/*
 * Tests the documents-folder watcher. scan_docs_folder builds a ScanTable of .bmap entries by id
 * with modification time and file identity, compare_scans turns two tables plus the recorded own
 * saves and a digest of the current bytes into events, and DocsWatcher runs both on each pass over
 * the folder its callback returns. A new or outside-written map gives map-changed with id and
 * mtime ahead of one maps-list-changed, while own saves, recognised by mtime and digest, and
 * deletions change only the list. The first pass is silent, and show_main_window_if_hidden is
 * checked against a fake window's call log.
 */
#include "lib/docs_watcher.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "lib/fake_app.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {
namespace fs = std::filesystem;

// Renders each event as its name and compact JSON payload so whole event lists can be compared.
std::vector<std::string> names(const std::vector<WatchEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.name + " " + json::compact(e.payload));
  return out;
}

TEST(CompareScans, Table) {
  // Files of one time told apart by their identity (another inode: a save renamed into place).
  const FileIdentity first{.ino = 1}, second{.ino = 2};
  // kOwn is the digest recorded with an own save, kOther that of any other bytes.
  constexpr std::uint64_t kOwn = 7, kOther = 8;
  // own maps an id to the mtime and digest of the app's last save, so in the own-save row current
  // mtime 2 and digest kOwn both match {2, kOwn} and only the list changes; in the
  // same-millisecond row the mtime matches but kOther does not, so the map is reported.
  const struct {
    const char* what;
    ScanTable previous, current;
    OwnSaves own;
    std::uint64_t digest;  // of the file's bytes now
    std::vector<std::string> events;
  } cases[] = {
      {"nothing changed", {{"a", 1}}, {{"a", 1}}, {}, kOther, {}},
      {"own save: list only", {{"a", 1}}, {{"a", 2}}, {{"a", {2, kOwn}}}, kOwn, {"maps-list-changed null"}},
      {"outside write: changed then list",
       {{"a", 1}},
       {{"a", 2}},
       {},
       kOther,
       {R"(map-changed {"id":"a","mtime":2})", "maps-list-changed null"}},
      {"outside write after an own save",
       {{"a", 2}},
       {{"a", 3}},
       {{"a", {2, kOwn}}},
       kOther,
       {R"(map-changed {"id":"a","mtime":3})", "maps-list-changed null"}},
      {"outside write in the own save's millisecond",
       {{"a", {1, first}}},
       {{"a", {2, second}}},
       {{"a", {2, kOwn}}},
       kOther,
       {R"(map-changed {"id":"a","mtime":2})", "maps-list-changed null"}},
      {"outside write in the millisecond seen before",
       {{"a", {2, first}}},
       {{"a", {2, second}}},
       {},
       kOther,
       {R"(map-changed {"id":"a","mtime":2})", "maps-list-changed null"}},
      {"new file",
       {},
       {{"b", 5}},
       {},
       kOther,
       {R"(map-changed {"id":"b","mtime":5})", "maps-list-changed null"}},
      {"deletion: list only", {{"a", 1}, {"b", 1}}, {{"a", 1}}, {}, kOther, {"maps-list-changed null"}},
      {"deleted one, created another",
       {{"a", 1}},
       {{"b", 1}},
       {},
       kOther,
       {R"(map-changed {"id":"b","mtime":1})", "maps-list-changed null"}},
      {"unreadable folder", {{"a", 1}}, {}, {}, kOther, {"maps-list-changed null"}},
      {"empty stays empty", {}, {}, {}, kOther, {}},
  };
  for (const auto& c : cases) {
    // Every id gets the case's digest, so each row controls the own-save match by its digest
    // alone.
    const auto digest_of = [&](const std::string&) { return std::optional(c.digest); };
    EXPECT_EQ(names(compare_scans(c.previous, c.current, c.own, digest_of)), c.events) << c.what;
  }
}

class DocsFolder : public ::testing::Test {
 protected:
  // A folder per process and test name keeps concurrent runs apart; any leftover from an earlier
  // run is removed first.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bm-watch-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes a file and gives it a known modification time (ms).
  void write(const std::string& name, std::int64_t mtime_ms) {
    // Every file holds {} so only the time differs between writes.
    testing::write_at(dir_ / name, "{}", mtime_ms);
  }

  fs::path dir_;
};

TEST_F(DocsFolder, ScanTakesOnlyBmapEntriesOfTheFolderItself) {
  write("plan.bmap", 1'700'000'000'000);
  write("회의.bmap", 1'700'000'000'500);
  // upper.BMAP, notes.txt, the .tmp~ name and the version folder are skipped, while the folder
  // named folder.bmap is listed; with the file whose name is not valid UTF-8 also skipped, three
  // entries remain.
  write("upper.BMAP", 1);
  write("notes.txt", 1);
  write("plan.bmap.tmp~", 1);
  fs::create_directories(dir_ / ".버전" / "plan");
  fs::create_directories(dir_ / "folder.bmap");  // listed like a file
  std::ofstream(dir_ / std::string("bad\xff.bmap")) << "{}";
  const ScanTable table = scan_docs_folder(dir_);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at("plan").mtime_ms, 1'700'000'000'000);
  EXPECT_EQ(table.at("회의").mtime_ms, 1'700'000'000'500);
  EXPECT_TRUE(table.contains("folder"));
  // A missing folder scans as empty rather than failing.
  EXPECT_TRUE(scan_docs_folder(dir_ / "missing").empty());
}

TEST_F(DocsFolder, PassesReportOutsideChangesOnly) {
  write("a.bmap", 1'000);
  AppState state;
  DocsWatcher watcher([this] { return std::optional(dir_); });
  auto own = [&] { return state.own_saves(); };
  EXPECT_TRUE(watcher.pass(own).empty()) << "the first pass is silent";

  write("a.bmap", 2'000);
  // Recording the own save after the write makes the next pass report only the list.
  state.record_own_save("a", *seen_file(dir_ / "a.bmap"));
  EXPECT_EQ(names(watcher.pass(own)), (std::vector<std::string>{"maps-list-changed null"}));

  write("a.bmap", 3'000);  // another process writes the same map
  EXPECT_EQ(names(watcher.pass(own)),
            (std::vector<std::string>{R"(map-changed {"id":"a","mtime":3000})", "maps-list-changed null"}));
  // A pass with no change since the last one reports nothing.
  EXPECT_TRUE(watcher.pass(own).empty());

  // An own save, then another process's write given the very same time: the bytes tell them apart.
  write("a.bmap", 4'000);
  state.record_own_save("a", *seen_file(dir_ / "a.bmap"));
  EXPECT_EQ(names(watcher.pass(own)), (std::vector<std::string>{"maps-list-changed null"}));
  // Same mtime as the own save but other bytes, so only the digest can tell this write apart.
  testing::write_at(dir_ / "a.bmap", R"({"title":"agent"})", 4'000);
  EXPECT_EQ(names(watcher.pass(own)),
            (std::vector<std::string>{R"(map-changed {"id":"a","mtime":4000})", "maps-list-changed null"}));

  fs::remove(dir_ / "a.bmap");
  // A deletion only changes the list.
  EXPECT_EQ(names(watcher.pass(own)), (std::vector<std::string>{"maps-list-changed null"}));
}

TEST_F(DocsFolder, AChangedFolderReportsItsMaps) {
  write("a.bmap", 1'000);
  fs::path other = dir_ / "other";
  fs::create_directories(other);
  std::ofstream(other / "b.bmap") << "{}";
  fs::path current = dir_;
  // The callback reads current by reference, so reassigning it points the next pass at another
  // folder.
  DocsWatcher watcher([&] { return std::optional(current); });
  // With no own saves, any change counts as an outside one.
  auto none = [] { return OwnSaves{}; };
  (void)watcher.pass(none);
  current = other;
  const auto events = names(watcher.pass(none));
  ASSERT_EQ(events.size(), 2u);
  // Map b of the new folder is reported as new, then the list.
  EXPECT_EQ(events[0].rfind(R"(map-changed {"id":"b",)", 0), 0u) << events[0];
  EXPECT_EQ(events[1], "maps-list-changed null");
}

// Only a false answer from is_visible leads to show and focus; true or no answer leaves the window
// alone after the one query.
TEST(WindowFallback, ShowsAndFocusesOnlyAHiddenWindow) {
  testing::FakeApp hidden;
  show_main_window_if_hidden(hidden);
  EXPECT_EQ(hidden.window->log, (std::vector<std::string>{"is_visible", "show", "set_focus"}));

  testing::FakeApp visible;
  visible.window->visible_answer = true;
  show_main_window_if_hidden(visible);
  EXPECT_EQ(visible.window->log, (std::vector<std::string>{"is_visible"}));

  testing::FakeApp unknown;
  unknown.window->visible_answer = std::nullopt;
  show_main_window_if_hidden(unknown);
  EXPECT_EQ(unknown.window->log, (std::vector<std::string>{"is_visible"}));
}

}  // namespace
}  // namespace bm
