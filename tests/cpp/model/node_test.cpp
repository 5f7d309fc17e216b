#include "model/node.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "platform/json.hpp"

namespace bm {
namespace {

namespace bj = boost::json;

bool is_backend_uid(std::string_view s) {
  static const std::regex form("[0-9a-f]{12}");
  return std::regex_match(s.begin(), s.end(), form);
}

// Replaces every uid of the back end's form by "NEW", so repaired trees compare as text.
void mask_new_uids(bj::value& v) {
  if (!v.is_object()) return;
  if (auto* data = v.get_object().if_contains("data"); data && data->is_object()) {
    if (auto* uid = data->get_object().if_contains("uid");
        uid && uid->is_string() && is_backend_uid(uid->get_string()))
      *uid = "NEW";
  }
  if (auto* children = v.get_object().if_contains("children"); children && children->is_array())
    for (auto& c : children->get_array()) mask_new_uids(c);
}

TEST(NodeIds, AreTwelveLowercaseHexDigitsAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string uid = new_uid();
    EXPECT_TRUE(is_backend_uid(uid)) << uid;
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(NewNode, HasDataThenChildrenAndTextThenUid) {
  bj::value n = new_node("A");
  mask_new_uids(n);
  EXPECT_EQ(json::compact(n), R"({"data":{"text":"A","uid":"NEW"},"children":[]})");
}

TEST(NormalizeNode, RepairsInPlaceAndKeepsOtherKeys) {
  const std::pair<const char*, const char*> cases[] = {
      // a child given as text becomes an empty node; the text is lost
      {R"({"data":{"text":"r","uid":"u1"},"children":["x"]})",
       R"({"data":{"text":"r","uid":"u1"},"children":[{"data":{"text":"","uid":"NEW"},"children":[]}]})"},
      // a number as uid is replaced where it stands; missing children appended
      {R"({"data":{"text":"A","uid":7}})", R"({"data":{"text":"A","uid":"NEW"},"children":[]})"},
      // empty uid replaced; text null or a number becomes ""
      {R"({"data":{"uid":"","text":null}})", R"({"data":{"uid":"NEW","text":""},"children":[]})"},
      {R"({"data":{"text":5,"uid":"u"},"children":{}})", R"({"data":{"text":"","uid":"u"},"children":[]})"},
      // no data: uid before text
      {R"({"children":[],"style":{"k":1}})",
       R"({"children":[],"style":{"k":1},"data":{"uid":"NEW","text":""}})"},
      {R"(null)", R"({"data":{"text":"","uid":"NEW"},"children":[]})"},
      {R"([1,2])", R"({"data":{"text":"","uid":"NEW"},"children":[]})"},
      // duplicate uids are kept; unknown data keys stay in place
      {R"({"data":{"note":"n","text":"a","uid":"d","x":[1]},"children":[{"data":{"text":"b","uid":"d"},"children":[]}]})",
       R"({"data":{"note":"n","text":"a","uid":"d","x":[1]},"children":[{"data":{"text":"b","uid":"d"},"children":[]}]})"},
  };
  for (const auto& [in, out] : cases) {
    bj::value v = json::parse(in).value();
    normalize_node(v);
    mask_new_uids(v);
    EXPECT_EQ(json::compact(v), out) << in;
  }
}

TEST(NormalizeNode, WalksTreesAsDeepAsTheReaderAllows) {
  // About a thousand levels of nodes: the walk must not recurse per level.
  std::string text;
  const int levels = static_cast<int>(json::kMaxDepth / 2) - 4;
  for (int i = 0; i < levels; ++i) text += R"({"data":{"text":"n"},"children":[)";
  text += "7";
  for (int i = 0; i < levels; ++i) text += "]}";
  bj::value v = json::parse(text).value();
  normalize_node(v);
  EXPECT_EQ(count_nodes(v), static_cast<std::size_t>(levels) + 1);
}

TEST(CountNodes, CountsOnlyArrayChildren) {
  const std::pair<const char*, std::size_t> cases[] = {
      {R"({"data":{}})", 1},
      {R"({"children":[{},{}]})", 3},
      {R"({"children":{"a":{}}})", 1},
      {R"({"children":[{"children":[1,{"children":[]}]}]})", 4},
      {R"("text")", 1},
  };
  for (const auto& [in, n] : cases) EXPECT_EQ(count_nodes(json::parse(in).value()), n) << in;
}

TEST(NodeText, IsTheTextOrEmpty) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"data":{"text":"a\nb"}})", "a\nb"},
      {R"({"data":{"text":3}})", ""},
      {R"({"data":"x"})", ""},
      {R"({})", ""},
      {R"(42)", ""},
      {R"({"data":{"text":null}})", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(node_text(json::parse(in).value()), out) << in;
}

}  // namespace
}  // namespace bm

namespace bm {
namespace {

TEST(NodeIds, AForkedChildNeverRepeatsItsParentsIds) {
  (void)new_uid();  // the parent holds a block of random bytes now
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string uid = new_uid();
    (void)!::write(pipe_fds[1], uid.data(), uid.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  char buf[12];
  ASSERT_EQ(::read(pipe_fds[0], buf, sizeof buf), 12);
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_NE(std::string(buf, 12), new_uid());
}

}  // namespace
}  // namespace bm
