#include "mcp/doc_cache.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "mcp/tools.hpp"
#include "platform/json.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/map_lock.hpp"
#include "store/temp_env.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

std::int64_t ns_of(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The text of the root node as the cache serves it.
std::string root_text(DocCache& cache, std::string_view id) {
  auto doc = cache.read(id);
  if (!doc) return "오류: " + doc.error();
  return std::string((*doc)->at("mindMap").at("root").at("data").at("text").as_string());
}

class DocCacheTest : public ::testing::Test {
 protected:
  fs::path path(std::string_view id) { return env.docs() / (std::string(id) + ".bmap"); }

  void write_map(std::string_view id, std::string_view root_text) {
    bj::object doc = new_doc(
        "맵", bj::object{{"data", bj::object{{"text", root_text}, {"uid", "r"}}}, {"children", bj::array{}}});
    ASSERT_TRUE(save_doc(id, doc).ok());
  }

  // Writes the file's bytes again in place, one text swapped for another of the same length, and
  // puts its modification time back: only the change time tells.
  void change_in_place(std::string_view id, std::string_view from, std::string_view to) {
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = read_file(path(id)).value();
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    struct stat before {};
    ASSERT_EQ(::stat(path(id).c_str(), &before), 0);
    const int fd = ::open(path(id).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path(id).c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path(id).c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(ns_of(after.st_mtim), ns_of(before.st_mtim));
    ASSERT_EQ(after.st_ino, before.st_ino);
  }

  // Waits until the file system's clock has moved past the file's last change, so that a change
  // made now shows in the file's times.
  void wait_for_next_tick(std::string_view id) {
    struct stat st {};
    ASSERT_EQ(::stat(path(id).c_str(), &st), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    timespec now{};
    do {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (ns_of(now) <= ns_of(st.st_ctim));
  }

  bm::testing::TempEnv env;
};

// Trusting file times at once (no tick) shows that the change time alone catches a write in place;
// the server's cache, which compares bytes while times are recent, must catch it too: with the tick
// of a whole-second file system, and with the one this file's own times give.
TEST_F(DocCacheTest, AMapWrittenInPlaceWithItsSizeAndModificationTimeIsReadAgain) {
  for (const std::optional<std::int64_t> tick :
       {std::optional<std::int64_t>(0), std::optional(kWholeSecondTimestampTickNs),
        std::optional<std::int64_t>()}) {
    SCOPED_TRACE(tick ? std::to_string(*tick) : "the file's own");
    DocCache cache(8, 1u << 20, tick);
    write_map("m", "처음 내용");
    ASSERT_EQ(root_text(cache, "m"), "처음 내용");
    const auto first = cache.read("m").value();
    EXPECT_EQ(cache.read("m").value(), first);  // kept: served from memory while unchanged
    // With a tick, the change may fall in the same tick as the write: only the bytes tell.
    if (tick == 0) wait_for_next_tick("m");
    change_in_place("m", "처음 내용", "다른 내용");
    EXPECT_EQ(root_text(cache, "m"), "다른 내용");
  }
}

TEST_F(DocCacheTest, AMapReplacedByRenameIsReadAgain) {
  DocCache cache(8, 1u << 20, 0);
  write_map("m", "처음 내용");
  ASSERT_EQ(root_text(cache, "m"), "처음 내용");
  std::string bytes = read_file(path("m")).value();
  bytes.replace(bytes.find("처음 내용"), std::string("처음 내용").size(), "다른 내용");
  ASSERT_TRUE(replace_file(path("m"), bytes).ok());
  EXPECT_EQ(root_text(cache, "m"), "다른 내용");
}

TEST_F(DocCacheTest, ADeletedMapIsNeverServed) {
  DocCache cache(8, 1u << 20, 0);
  write_map("m", "처음 내용");
  ASSERT_EQ(root_text(cache, "m"), "처음 내용");
  ASSERT_TRUE(fs::remove(path("m")));
  EXPECT_EQ(root_text(cache, "m"), "오류: 문서를 찾을 수 없습니다: m");
  const MapLock lock = lock_map("m");
  auto taken = cache.take("m", lock);
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error(), "문서를 찾을 수 없습니다: m");
  EXPECT_EQ(cache.held("m"), nullptr);
}

// A program that takes no lock moves the map away, or puts another file in its place, while an
// agent's write holds the lock on it: that write is answered "not found" and makes no map at the
// path, nor replaces the other file.
TEST_F(DocCacheTest, ASaveWritesOnlyOverTheFileItLocked) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "another file in its place" : "moved away");
    DocCache cache(8, 1u << 20, 0);
    write_map("m", "처음 내용");
    const MapLock lock = lock_map("m");
    auto doc = cache.take("m", lock);
    ASSERT_TRUE(doc.ok());
    fs::rename(path("m"), env.root() / "moved.bmap");
    if (replaced) write_map("m", "다른 파일");
    const Status saved = cache.save("m", std::move(*doc), lock);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "문서를 찾을 수 없습니다: m");
    EXPECT_EQ(fs::exists(path("m")), replaced);
    if (replaced) {
      EXPECT_EQ(root_text(cache, "m"), "다른 파일");
    }
  }
}

TEST_F(DocCacheTest, KeepsTheMostRecentMapsWithinItsBounds) {
  for (const char* id : {"a", "b", "c"}) write_map(id, "같은 크기");
  const auto size = static_cast<std::size_t>(fs::file_size(path("a")));

  DocCache by_count(2, 1u << 20, 0);
  for (const char* id : {"a", "b", "a", "c"}) ASSERT_TRUE(by_count.read(id).ok());
  EXPECT_EQ(by_count.ids(), (std::vector<std::string>{"c", "a"}));

  DocCache by_bytes(8, 2 * size, 0);
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(by_bytes.read(id).ok());
  EXPECT_EQ(by_bytes.ids(), (std::vector<std::string>{"c", "b"}));

  // A map larger than the whole cache is still served, only not kept.
  DocCache too_small(8, size - 1, 0);
  EXPECT_EQ(root_text(too_small, "a"), "같은 크기");
  EXPECT_TRUE(too_small.ids().empty());
}

// What a write tool leaves in the cache is what the next call is served: it must be what a fresh
// load of the file gives, and exactly what the file holds.
TEST_F(DocCacheTest, AfterEachWriteToolTheCacheHoldsWhatTheFileHolds) {
  // Stored by hand with what loading repairs or drops: an `id`, a node without uid or children, a
  // number the writer spells differently, a title missing.
  const std::string stored = R"({
  "id": "old",
  "format": "brellowmarsh",
  "createdAt": 1.5,
  "mindMap": {
    "root": {
      "data": {"text": "중심", "uid": "r", "x": 1e2},
      "children": [
        {"data": {"text": "A", "uid": "a"}, "children": [{"data": {"text": "A1"}}]},
        {"data": {"text": "B", "uid": "b"}, "children": []},
        {"data": {"text": "C", "uid": "c"}, "children": []}
      ]
    },
    "theme": {"template": "default", "config": {}}
  }
})";
  ASSERT_TRUE(replace_file(path("m"), stored).ok());
  doc_cache().clear();
  const std::pair<const char*, const char*> writes[] = {
      {"add_nodes", R"({"map_id":"m","texts":["새 노드"],"parent_id":"a"})"},
      {"update_node", R"({"map_id":"m","node_id":"b","text":"바뀐 B","note":"메모"})"},
      {"move_node", R"({"map_id":"m","node_id":"c","new_parent_id":"a","index":0})"},
      {"delete_node", R"({"map_id":"m","node_id":"b"})"},
      {"set_layout", R"({"map_id":"m","layout":"timeline"})"},
      {"replace_map", R"({"map_id":"m","markdown":"# 새 중심\n## 가지"})"},
  };
  for (const auto& [tool, args] : writes) {
    SCOPED_TRACE(tool);
    auto parsed = bm::json::parse(args);
    ASSERT_TRUE(parsed.ok());
    auto reply = execute_mcp_tool(tool, parsed->get_object(), [](std::string_view) -> Status { return {}; });
    ASSERT_TRUE(reply.ok()) << reply.error();
    const auto held = doc_cache().held("m");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(bm::json::pretty(*held), read_file(path("m")).value());
    EXPECT_EQ(bm::json::compact(*held), bm::json::compact(load_doc("m").value()));
  }
  doc_cache().clear();
}

}  // namespace
}  // namespace bm::mcp
