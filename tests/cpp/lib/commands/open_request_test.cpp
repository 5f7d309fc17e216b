#include "lib/commands/open_request.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <fstream>
#include <iterator>

#include "lib/fake_app.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

TEST(FindOpenArgument, Table) {
  // Only the exact flag --open counts, only its first use, and the next argument is taken whatever
  // it is, even another --open or an empty string. A value ending in lowercase .bmap with a name
  // before it, after dropping one trailing separator, is cut to its last component without the
  // extension; any other value is kept whole, as with C:\Maps.d\plan, dir/.bmap or plan.BMAP.
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> id;
  } cases[] = {
      {{"bm", "--open", "plan.bmap"}, "plan"},
      {{"bm", "--open", "plan"}, "plan"},
      {{"bm", "--open"}, std::nullopt},
      {{"bm"}, std::nullopt},
      {{"bm", "--open", "--open", "a"}, "--open"},
      {{"bm", "--open", "-x"}, "-x"},
      {{"bm", "--OPEN", "a"}, std::nullopt},
      {{"bm", "--open=a"}, std::nullopt},
      {{"bm", "-open", "a"}, std::nullopt},
      {{"bm", "--open", "a", "--open", "b"}, "a"},
      {{"bm", "--open", ".bmap"}, ".bmap"},
      {{"bm", "--open", "plan.BMAP"}, "plan.BMAP"},
      {{"bm", "--open", "plan.final.bmap"}, "plan.final"},
      {{"bm", "--open", "/home/u/maps/회의 준비.bmap"}, "회의 준비"},
      {{"bm", "--open", "C:\\Maps\\회의 준비.bmap"}, "회의 준비"},
      {{"bm", "--open", "C:\\Maps.d\\plan"}, "C:\\Maps.d\\plan"},
      {{"bm", "--open", "dir/.bmap"}, "dir/.bmap"},
      {{"bm", "--open", ""}, ""},
      {{"bm", "--open", "/home/u/plan.bmap/"}, "plan"},
      {{"bm", "--open", "C:\\Maps\\plan.bmap\\"}, "plan"},
      {{"bm", "--open", "/"}, "/"},
  };
  for (const auto& c : cases) {
    std::string joined;
    // Brackets show each argument's bounds, empty ones included, in a failure message.
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(find_open_argument(c.args), c.id) << joined;
  }
}

TEST(SecondInstance, EmitsOpenMapThenBringsTheWindowBack) {
  testing::FakeApp app;
  on_second_instance(app, {"bm", "--open", "/x/plan.bmap"}, "/tmp");
  // The open-map event carries the id as a JSON string.
  EXPECT_EQ(app.events, (std::vector<std::string>{"open-map \"plan\""}));
  // The window is unminimized, shown and focused, in that order.
  EXPECT_EQ(app.window->log, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST(SecondInstance, WithoutOpenOnlyBringsTheWindowBack) {
  testing::FakeApp app;
  on_second_instance(app, {"bm"}, "/tmp");
  EXPECT_TRUE(app.events.empty());
  EXPECT_EQ(app.window->log, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST(SecondInstance, WithoutMainWindowStillEmits) {
  testing::FakeApp app;
  // With no main window, the open-map event still goes out.
  app.window = nullptr;
  on_second_instance(app, {"bm", "--open", "a"}, "/tmp");
  EXPECT_EQ(app.events, (std::vector<std::string>{"open-map \"a\""}));
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Counts only entries with the .bmap extension in the folder itself, so copies taken in by an open
// can be counted.
std::size_t docs_count(const std::filesystem::path& docs) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(docs)) n += e.path().extension() == ".bmap";
  return n;
}

// A complete map whose title differs from the file names used below, so a kept title can be told
// from a rewritten one.
constexpr const char* kMap =
    R"({"format":"brellowmarsh","version":1,"title":"받은 맵",)"
    R"("mindMap":{"layout":"mindMap","root":{"data":{"text":"밖에서 온 맵","uid":"r1"},"children":[]}}})";

// A downloaded map, as a launcher passes it (a file:// address with %20), while a map of its name
// is already in the documents folder: a copy under the next free name opens, the user is told where
// it went, and the original stays as it was.
TEST(OpenRequest, AMapFromOutsideTheDocumentsFolderOpensAsACopyUnderAFreeName) {
  testing::TempEnv env;
  // A map of the same name already in the documents folder forces the copy onto the next free
  // name.
  std::ofstream(env.docs() / "받은 맵.bmap")
      << R"({"title":"받은 맵","mindMap":{"root":{"data":{"text":"먼저 있던 맵"}}}})";
  const auto downloads = env.root() / "다운로드";
  std::filesystem::create_directories(downloads);
  std::ofstream(downloads / "받은 맵.bmap") << kMap;

  const std::string uri = "file://" + (downloads / "받은%20맵.bmap").string();
  // A bare argument without --open is taken as the file to open.
  auto request = resolve_open_request({"bm", uri}, "/");
  ASSERT_EQ(request.id, "받은 맵 (2)");
  EXPECT_FALSE(request.failed);
  ASSERT_TRUE(request.notice);
  // The notice names the full path of the copy in the documents folder.
  EXPECT_NE(request.notice->find((env.docs() / "받은 맵 (2).bmap").string()), std::string::npos)
      << *request.notice;
  EXPECT_NE(read_all(env.docs() / "받은 맵.bmap").find("먼저 있던 맵"), std::string::npos);
  EXPECT_EQ(read_all(downloads / "받은 맵.bmap"), kMap);
  // The map list shows titles: the copy's is its free name, and the rest of the file is as it came.
  auto copy = boost::json::parse(read_all(env.docs() / "받은 맵 (2).bmap")).as_object();
  // Only the title is rewritten to the free name; the mindMap member is copied as it came.
  EXPECT_EQ(copy.at("title"), "받은 맵 (2)");
  EXPECT_EQ(copy.at("mindMap"), boost::json::parse(kMap).at("mindMap"));
}

// A name that is free keeps the map's own title, even where it differs from the file's name.
TEST(OpenRequest, AMapFromOutsideUnderAFreeNameKeepsItsTitle) {
  testing::TempEnv env;
  std::ofstream(env.root() / "내려받음.bmap") << kMap;
  auto request = resolve_open_request({"bm", (env.root() / "내려받음.bmap").string()}, "/");
  ASSERT_EQ(request.id, "내려받음");
  // The id comes from the file name, while the copy keeps the map's own title.
  EXPECT_EQ(boost::json::parse(read_all(env.docs() / "내려받음.bmap")).at("title"), "받은 맵");
}

TEST(OpenRequest, AMapInTheDocumentsFolderOrMissingOpensByNameWithoutACopy) {
  testing::TempEnv env;
  std::ofstream(env.docs() / "회의.bmap") << kMap;
  // An absolute path, one relative to the working folder, one with .. and . parts, one behind
  // --open, a missing file and a bare id behind --open all resolve to an id with no copy and no
  // notice.
  const struct {
    std::vector<std::string> args;
    std::filesystem::path cwd;
    std::string id;
  } cases[] = {
      {{"bm", (env.docs() / "회의.bmap").string()}, "/", "회의"},
      {{"bm", "회의.bmap"}, env.docs(), "회의"},
      {{"bm", "../docs/./회의.bmap"}, env.docs(), "회의"},
      {{"bm", "--open", (env.docs() / "회의.bmap").string()}, "/", "회의"},
      {{"bm", (env.root() / "없는 맵.bmap").string()}, "/", "없는 맵"},
      {{"bm", "--open", "회의"}, env.root(), "회의"},
  };
  for (const auto& c : cases) {
    auto request = resolve_open_request(c.args, c.cwd);
    EXPECT_EQ(request.id, c.id) << c.args.back();
    EXPECT_FALSE(request.notice) << c.args.back();
  }
  // Only the original map is in the folder afterwards.
  EXPECT_EQ(docs_count(env.docs()), 1u);
}

TEST(OpenRequest, ADamagedMapFromOutsideIsNotTakenInAndSaysWhy) {
  testing::TempEnv env;
  std::ofstream(env.root() / "깨진 맵.bmap") << "{ not json";
  auto request = resolve_open_request({"bm", (env.root() / "깨진 맵.bmap").string()}, "/");
  EXPECT_FALSE(request.id);
  EXPECT_TRUE(request.failed);
  ASSERT_TRUE(request.notice);
  // The notice starts with the import failure prefix, and nothing was copied in.
  EXPECT_EQ(request.notice->rfind("가져오기 실패: ", 0), 0u) << *request.notice;
  EXPECT_EQ(docs_count(env.docs()), 0u);
}

TEST(SecondInstance, AMapFromOutsideIsToldOfThenOpened) {
  testing::TempEnv env;
  std::ofstream(env.root() / "plan.bmap") << kMap;
  testing::FakeApp app;
  // The relative argument is resolved against env.root(), where the file is.
  on_second_instance(app, {"bm", "plan.bmap"}, env.root());
  ASSERT_EQ(app.events.size(), 2u);
  // The notice comes before open-map and is of kind info.
  EXPECT_EQ(app.events[0].rfind("notice ", 0), 0u) << app.events[0];
  EXPECT_NE(app.events[0].find("\"kind\":\"info\""), std::string::npos) << app.events[0];
  EXPECT_EQ(app.events[1], "open-map \"plan\"");
  EXPECT_TRUE(std::filesystem::exists(env.docs() / "plan.bmap"));
}

}  // namespace
}  // namespace bm
