/*
 * Tests the document store in a temporary folder. It covers which ids are valid, how a title
 * becomes a file stem and a free id, and how loading reports missing, special and damaged files.
 * It also covers how normalize_doc repairs malformed JSON into a document, and how saving sets
 * times, orders keys, matches golden bytes, keeps within the JSON depth limit and replaces files
 * atomically.
 */
#include "store/document.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "model/node.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/map_list.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

std::string read_all(const fs::path& p) { return read_file(p).value(); }

// Writes the bytes exactly as given, including a byte order mark or invalid UTF-8, without going
// through the store.
void write_raw(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(DocId, RulesCountBytesAndRefuseControlCharacters) {
  const std::pair<std::string, bool> cases[] = {
      {"two words", true},
      {" lead", false},
      {"trail ", false},
      {"trail\u3000", false},
      {".hidden", false},
      {"a/b", false},
      {"a\\b", false},
      {"a:b", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"", false},
      {std::string(200, 'a'), true},
      {std::string(201, 'a'), false},
      {[] {
         std::string s;
         // 가 is three bytes in UTF-8, so 66 of them make 198 bytes, within the limit.
         for (int i = 0; i < 66; ++i) s += "가";
         return s;
       }(),
       true},  // 198 bytes
      {[] {
         std::string s;
         // 67 × 3 gives 201 bytes, one byte over the limit.
         for (int i = 0; i < 67; ++i) s += "가";
         return s;
       }(),
       false},  // 201 bytes
      {std::string("a\0b", 3), false},
      {"a\x01"
       "b",
       false},
      {"a\x1f"
       "b",
       false},
      {"a\tb", false},
      {"v1.2 plan", true},
  };
  for (const auto& [id, ok] : cases) {
    Status s = validate_doc_id(id);
    EXPECT_EQ(s.ok(), ok) << id;
    if (!ok) {
      EXPECT_EQ(s.error(), "잘못된 문서 ID: " + id);
    }
  }
}

TEST(DocId, TitleToFileStem) {
  std::string hangul80, hangul60, wide60;
  for (int i = 0; i < 80; ++i) hangul80 += "한";
  for (int i = 0; i < 60; ++i) hangul60 += "한";
  for (int i = 0; i < 61; ++i) wide60 += "\U0001F600";
  // Forbidden and control characters become spaces, any run of white space becomes one space, and
  // the ends are trimmed. Leading dots are then removed and the rest trimmed once more, so ". .a"
  // gives ".a". The stem is cut to 60 characters, and an empty result becomes 제목 없음.
  const std::pair<std::string, std::string> cases[] = {
      {"  Plan: a/b? c  ", "Plan a b c"},
      {"..dots.", "dots."},
      {hangul80, hangul60},
      {"", "제목 없음"},
      {":/?*", "제목 없음"},
      {". .a", ".a"},
      {"tab\there\nline\r\"q\"<>|\\", "tab here line q"},
      {"a\u3000\u3000b", "a b"},
      {std::string("nul\0and\x01"
                   "ctl",
                   12),
       "nul and ctl"},
  };
  for (const auto& [title, stem] : cases) EXPECT_EQ(title_to_file_stem(title), stem) << title;
  // Sixty characters of four bytes are 240 bytes: a stem, but no valid id.
  EXPECT_EQ(title_to_file_stem(wide60).size(), 240u);
  // The stem is cut by character count, not bytes, so it can exceed the id's 200-byte limit.
  EXPECT_FALSE(validate_doc_id(title_to_file_stem(wide60)).ok());
}

TEST(DocId, UniqueIdSkipsTakenNamesIncludingFolders) {
  testing::TempEnv env;
  // The name is trimmed first. A taken name gets " (n)", counting up from 2.
  EXPECT_EQ(unique_doc_id("회의"), "회의");
  write_raw(env.docs() / "회의.bmap", "{}");
  EXPECT_EQ(unique_doc_id(" 회의 "), "회의 (2)");
  // A folder or a dangling symlink with the .bmap name also counts as taken.
  fs::create_directory(env.docs() / "회의 (2).bmap");
  EXPECT_EQ(unique_doc_id("회의"), "회의 (3)");
  fs::create_symlink(env.docs() / "gone", env.docs() / "회의 (3).bmap");
  EXPECT_EQ(unique_doc_id("회의"), "회의 (4)");
}

TEST(Document, LoadReportsMissingUnreadableAndDamagedFiles) {
  testing::TempEnv env;
  // A leading byte order mark counts as damage, not absence.
  write_raw(env.docs() / "bom.bmap", "\xEF\xBB\xBF{}");
  write_raw(env.docs() / "latin.bmap", "{\"title\":\"caf\xE9\"}");
  write_raw(env.docs() / "broken.bmap", "{\n  \"title\": }");
  write_raw(env.docs() / "two.bmap", "{} {}");
  fs::create_directory(env.docs() / "dir.bmap");
  EXPECT_EQ(load_doc("missing").error(), "문서를 찾을 수 없습니다: missing");
  // Invalid UTF-8 is reported as "not found", the same as a folder named like a map, rather than
  // as damaged.
  EXPECT_EQ(load_doc("latin").error(), "문서를 찾을 수 없습니다: latin");
  EXPECT_EQ(load_doc("dir").error(), "문서를 찾을 수 없습니다: dir");
  EXPECT_EQ(load_doc("../x").error(), "잘못된 문서 ID: ../x");
  for (const char* id : {"bom", "broken", "two"}) {
    auto r = load_doc(id);
    ASSERT_FALSE(r.ok());
    // A damaged file's error puts the id in parentheses, then the parser's message, which ends
    // with a line and column.
    EXPECT_EQ(r.error().rfind("문서가 손상되었습니다(" + std::string(id) + "): ", 0), 0u) << r.error();
    EXPECT_NE(r.error().find("line "), std::string::npos) << r.error();
  }
}

TEST(Document, PipesAndDevicesAreNotDocumentsAndDoNotBlock) {
  // Any program can put these into the documents folder; opening a pipe must not wait for a writer.
  testing::TempEnv env;
  ASSERT_EQ(::mkfifo((env.docs() / "pipe.bmap").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", env.docs() / "null.bmap");
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    // Should an open block after all, a writer that opens and closes the pipe ends each wait.
    for (int i = 0; !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // For the first three seconds the watchdog does nothing, so a blocking open would show up in
      // the timing check below.
      if (i < 30) continue;
      const int fd = ::open((env.docs() / "pipe.bmap").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(load_doc("pipe").error(), "문서를 찾을 수 없습니다: pipe");
  EXPECT_EQ(load_doc("null").error(), "문서를 찾을 수 없습니다: null");
  // The listing also leaves out the pipe and the device.
  EXPECT_TRUE(list_map_summaries().empty());
  done = true;
  watchdog.join();
  // Under four seconds means no load ever waited for the watchdog, which only starts opening the
  // pipe after three.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

// Walks the value with an explicit stack, sets the uid of every object that has one to "U", and
// prints the result compactly.
std::string masked(bj::value v) {
  // uids are random; blank them so documents compare as text
  std::vector<bj::value*> todo{&v};
  while (!todo.empty()) {
    bj::value* n = todo.back();
    todo.pop_back();
    if (n->is_object()) {
      if (auto* uid = n->get_object().if_contains("uid")) *uid = "U";
      for (auto& kv : n->get_object()) todo.push_back(&kv.value());
    } else if (n->is_array()) {
      for (auto& e : n->get_array()) todo.push_back(&e);
    }
  }
  return json::compact(v);
}

TEST(Document, NormalizeRepairsIntoADocument) {
  // The fallback title "fb" names a document built from a non-object. A top-level map is wrapped
  // under mindMap. Wrongly typed title, layout and root values are replaced, while unknown keys
  // stay. A missing children array is added, a valid layout such as fishbone is kept, and a new
  // root takes the document's title as its text.
  const std::pair<const char*, const char*> cases[] = {
      {R"([1])",
       R"({"mindMap":{"root":{"data":{"text":"fb","uid":"U"},"children":[]},"layout":"mindMap"},"title":"fb"})"},
      // a map object at the top level is wrapped; its title stays inside
      {R"({"title":"T","root":{"data":{"text":"r","uid":"u"}}})",
       R"({"mindMap":{"title":"T","root":{"data":{"text":"r","uid":"U"},"children":[]},"layout":"mindMap"},"title":"fb"})"},
      {R"({"title":5,"mindMap":{"layout":3,"root":[],"x":1},"format":"f"})",
       R"({"title":"fb","mindMap":{"layout":"mindMap","root":{"data":{"text":"fb","uid":"U"},"children":[]},"x":1},"format":"f"})"},
      {R"({"title":"","mindMap":null})",
       R"({"title":"","mindMap":{"root":{"data":{"text":"","uid":"U"},"children":[]},"layout":"mindMap"}})"},
      {R"({"mindMap":{"layout":"fishbone","root":{"data":{"text":"r","uid":"u"},"children":[]}}})",
       R"({"mindMap":{"layout":"fishbone","root":{"data":{"text":"r","uid":"U"},"children":[]}},"title":"fb"})"},
  };
  for (const auto& [in, out] : cases) {
    bj::value v = json::parse(in).value();
    normalize_doc(v, "fb");
    EXPECT_EQ(masked(v), out) << in;
  }
}

TEST(Document, NewDocHasTheFixedShape) {
  bj::object d = new_doc("T", new_node("T"), "fishbone");
  EXPECT_EQ(
      masked(d),
      R"({"format":"brellowmarsh","version":1,"title":"T","mindMap":{"layout":"fishbone","root":{"data":{"text":"T","uid":"U"},"children":[]},"theme":{"template":"default","config":{}},"view":null}})");
  EXPECT_EQ(new_doc("T", new_node("T")).at("mindMap").at("layout"), "mindMap");
}

TEST(Document, SaveSetsTimesAndKeepsKeyOrder) {
  testing::TempEnv env;
  // [createdAt as written, kept?]
  const std::pair<const char*, bool> cases[] = {
      {"123", true},
      {"-5", true},
      {"9223372036854775807", true},
      {"9223372036854775808", false},
      {"1.0", false},
      {"1e3", false},
      {"\"123\"", false},
      {"null", false},
  };
  // createdAt is kept only when it is an integer that fits in int64. 2^63, a fraction, an
  // exponent, a string or null are all replaced by the new updatedAt.
  for (const auto& [created, kept] : cases) {
    bj::object doc = json::parse(std::string(R"({"title":"t","id":"x","createdAt":)") + created +
                                 R"(,"mindMap":{},"extra":true})")
                         .value()
                         .get_object();
    const std::int64_t before = now_ms();
    // The result is the saved file's modification time in milliseconds, the same value
    // file_mtime_ms reads back.
    auto mtime = save_doc("order", doc);
    ASSERT_TRUE(mtime.ok()) << mtime.error();
    EXPECT_EQ(*mtime, file_mtime_ms(env.docs() / "order.bmap"));
    bj::object saved = json::parse(read_all(env.docs() / "order.bmap")).value().get_object();
    // The order matches updatedAt being appended first and then "id" erased. updatedAt, as the
    // last key, moves into id's slot, and format and version are appended afterwards.
    std::vector<std::string> keys;
    for (const auto& kv : saved) keys.emplace_back(kv.key());
    // "id" was removed: the last key ("extra" before the appended ones) took its place
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "updatedAt", "createdAt", "mindMap", "extra", "format",
                                              "version"}))
        << created;
    EXPECT_GE(saved.at("updatedAt").as_int64(), before);
    if (kept) {
      EXPECT_EQ(json::compact(saved.at("createdAt")), created);
    } else {
      EXPECT_EQ(saved.at("createdAt"), saved.at("updatedAt")) << created;
    }
  }
}

TEST(Document, EraseMovesTheLastKeyIntoThePlaceOfTheRemovedOne) {
  // The order stored files have always had; pinned so a library change cannot reorder them.
  bj::object o = json::parse(R"({"a":1,"b":2,"c":3,"d":4})").value().get_object();
  o.erase("b");
  EXPECT_EQ(json::compact(o), R"({"a":1,"d":4,"c":3})");
}

TEST(Document, SavedFileMatchesTheGoldenBytes) {
  testing::TempEnv env;
  bj::object doc =
      json::parse(read_all(fs::path(BM_TEST_FIXTURES) / "store" / "golden-input.json")).value().get_object();
  ASSERT_TRUE(save_doc("golden", doc).ok());
  // Times are the save's own; fix them so the bytes can be compared.
  bj::object saved = json::parse(read_all(env.docs() / "golden.bmap")).value().get_object();
  std::string text = read_all(env.docs() / "golden.bmap");
  // Every occurrence of this save's updatedAt, as text, is replaced with the fixed time the golden
  // file holds.
  const std::string t = std::to_string(saved.at("updatedAt").as_int64());
  for (std::size_t at; (at = text.find(t)) != std::string::npos;) text.replace(at, t.size(), "1700000000000");
  EXPECT_EQ(text, read_all(fs::path(BM_TEST_FIXTURES) / "store" / "golden.bmap"));
}

TEST(Document, DepthLimitIsTheSameForSavingAndLoading) {
  testing::TempEnv env;
  auto chain = [](std::size_t levels) {
    bj::value root = new_node("0");
    bj::value* at = &root;
    for (std::size_t i = 1; i < levels; ++i) {
      bj::array& children = at->get_object()["children"].get_array();
      children.push_back(new_node(std::to_string(i)));
      at = &children.back();
    }
    return root;
  };
  // Each node level costs two nesting levels (node object, children array), plus document and map.
  const std::size_t fits = (json::kMaxDepth - 3) / 2;
  bj::object ok = new_doc("deep", chain(fits));
  ASSERT_TRUE(save_doc("deep", ok).ok());
  auto back = load_doc("deep");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(count_nodes(back->at("mindMap").at("root")), fits);

  const std::string before = read_all(env.docs() / "deep.bmap");
  // Two more node levels add four nesting levels beyond the chain that fitted.
  bj::object too_deep = new_doc("deep", chain(fits + 2));
  auto r = save_doc("deep", too_deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("저장 실패: ", 0), 0u);
  // The earlier file survives byte for byte, so the depth check fails before anything is replaced.
  EXPECT_EQ(read_all(env.docs() / "deep.bmap"), before);
}

TEST(AtomicWrite, FailureLeavesTheOldFileAndNoTemporaryFile) {
  testing::TempEnv env;
  const fs::path target = env.docs() / "a.bmap";
  ASSERT_TRUE(atomic_write(target, "old").ok());
  // A folder in the way of the rename: the write succeeds, the rename fails.
  fs::create_directories(env.docs() / "sub.bmap" / "inner");
  Status s = atomic_write(env.docs() / "sub.bmap", "new");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().rfind("저장 실패: ", 0), 0u);
  // The error is the system's text followed by " (os error N)", as the missing-folder case shows
  // in full for errno 2.
  EXPECT_NE(s.error().find(" (os error "), std::string::npos);
  Status missing = atomic_write(env.docs() / "no" / "a.bmap", "x");
  EXPECT_EQ(missing.error(), "저장 실패: No such file or directory (os error 2)");
  EXPECT_EQ(read_all(target), "old");
  for (const auto& e : fs::directory_iterator(env.docs()))
    EXPECT_NE(e.path().extension(), ".tmp~") << e.path();
}

TEST(AtomicWrite, TemporaryNamesAreUniqueAndHidden) {
  // Two calls for one target give different names. Each sits beside the target, starts with its
  // file name and a dot, and ends in .tmp~. A target without an extension gets the same ending.
  const fs::path a = temp_path_for("/d/map.bmap"), b = temp_path_for("/d/map.bmap");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.extension(), ".tmp~");
  EXPECT_EQ(a.parent_path(), "/d");
  EXPECT_EQ(a.filename().string().rfind("map.", 0), 0u);
  EXPECT_EQ(temp_path_for("/d/settings").extension(), ".tmp~");
}

}  // namespace
}  // namespace bm
