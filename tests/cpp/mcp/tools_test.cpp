/*
 * Exercises execute_mcp_tool over real map files in a TempEnv documents folder. The McpTools
 * fixture writes a sample document with marker members, calls a tool with JSON arguments and a
 * launch callback that records ids and can be made to fail, then reloads the file to inspect the
 * tree. Error cases check the exact Korean reply texts and that the file bytes stay the same.
 * Other tests cover the index rule, update fields, moves with repeated uids, creation naming and
 * collisions, read formats, search, read-only files and two processes creating at once. The two
 * McpSearch tests call lower_case and search_subtree directly.
 */
#include "mcp/tools.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "mcp/node_search.hpp"
#include "model/node.hpp"
#include "platform/json.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"
#include "support/unprivileged.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

// {"data": {"text", "uid", ...extra}, "children": [...]}.
bj::value node(std::string_view text, std::string_view uid, bj::array children = {}, bj::object extra = {}) {
  // Extra members go in first and text and uid are set after them, so an extra holding either key
  // is overwritten.
  bj::object data = std::move(extra);
  data["text"] = text;
  data["uid"] = uid;
  return bj::object{{"data", std::move(data)}, {"children", std::move(children)}};
}

// 중심 ─ A (note) ─ A1, A2; B; C.
bj::value sample_tree() {
  // Six nodes in all: root r has children a, b and c, and a holds a1 and a2 and a two-line note;
  // the read and list tests count these six.
  return node("중심", "r",
              {node("A", "a", {node("A1", "a1"), node("A2", "a2")}, {{"note", "첫 줄\n둘째 줄"}}),
               node("B", "b"), node("C", "c")});
}

class McpTools : public ::testing::Test {
 protected:
  // The reply text, or "오류: " and the error as the agent reads it.
  std::string call(std::string_view name, std::string_view args_json) {
    auto args = bm::json::parse(args_json);
    // Argument text that is not a JSON object is a test mistake and returns a marker that no
    // expected reply matches.
    if (!args || !args->is_object()) return "bad test arguments";
    // The launcher records every id it is asked to open, then fails with a fixed message while
    // launch_fails is set, so tests see both whether a launch was asked and which map it named.
    auto reply = execute_mcp_tool(name, args->get_object(), [this](std::string_view id) -> Status {
      launched.emplace_back(id);
      if (launch_fails) return make_error("앱 실행 실패: test");
      return {};
    });
    // Failures get the "오류: " prefix, the same form the protocol layer shows the agent in its
    // error results.
    return reply ? *reply : "오류: " + reply.error();
  }

  void write_map(std::string_view id, bj::value root, std::string_view title = "샘플") {
    bj::object doc = new_doc(title, std::move(root));
    // The dark theme template and the top-level custom member are markers that tools rewriting the
    // document must carry through.
    doc["mindMap"].as_object()["theme"].as_object()["template"] = "dark";
    doc["custom"] = "kept";
    ASSERT_TRUE(save_doc(id, doc).ok());
  }

  bj::object load(std::string_view id) { return load_doc(id).value(); }

  // The root is returned by value, so later tool calls cannot change a tree the test already
  // holds.
  bj::value root(std::string_view id) { return load(id)["mindMap"].as_object()["root"]; }

  // The texts of the children of the node with the uid, in order.
  std::vector<std::string> children(std::string_view id, std::string_view uid) {
    // Depth-first walk over a local copy; the first node found with the uid is used, and a missing
    // uid yields a one-element marker list instead of throwing, so the comparison fails readably.
    std::vector<const bj::value*> stack;
    bj::value r = root(id);
    stack.push_back(&r);
    while (!stack.empty()) {
      const bj::value* n = stack.back();
      stack.pop_back();
      if (n->at("data").at("uid").as_string() == uid) {
        std::vector<std::string> out;
        for (const bj::value& c : n->at("children").as_array()) out.push_back(node_text(c));
        return out;
      }
      for (const bj::value& c : n->at("children").as_array()) stack.push_back(&c);
    }
    return {"(no node " + std::string(uid) + ")"};
  }

  const bj::object& data_of(const bj::value& tree, std::string_view uid) {
    // The tree is copied into found_ so the returned reference outlives the caller's temporary; it
    // stays valid only until the next data_of call.
    found_ = tree;
    std::vector<const bj::value*> stack{&found_};
    while (!stack.empty()) {
      const bj::value* n = stack.back();
      stack.pop_back();
      if (n->at("data").at("uid").as_string() == uid) return n->at("data").as_object();
      for (const bj::value& c : n->at("children").as_array()) stack.push_back(&c);
    }
    throw std::runtime_error("no node");
  }

  std::string file_bytes(std::string_view id) {
    // Raw file bytes, used to prove that a refused call wrote nothing.
    return read_file(env.docs() / (std::string(id) + ".bmap")).value();
  }

  bm::testing::TempEnv env;
  std::vector<std::string> launched;
  bool launch_fails = false;
  bj::value found_;
};

TEST_F(McpTools, ArgumentAndLookupErrorsChangeNothing) {
  write_map("m", sample_tree());
  // The bytes are taken once; after every call in the table the file must still match them, and no
  // launch may have been asked.
  const std::string before = file_bytes("m");
  struct Case {
    const char* tool;
    const char* args;
    const char* reply;
  };
  // A blank or non-string map_id counts as missing, and an id with a slash or a leading dot is
  // refused as invalid before any lookup.
  const Case table[] = {
      {"no_such_tool", "{}", "오류: 알 수 없는 도구: no_such_tool"},
      {"", "{}", "오류: 알 수 없는 도구: "},
      {"read_map", "{}", "오류: 'map_id' 값이 필요합니다."},
      {"read_map", R"({"map_id":" \t"})", "오류: 'map_id' 값이 필요합니다."},
      {"read_map", R"({"map_id":7})", "오류: 'map_id' 값이 필요합니다."},
      {"read_map", R"({"map_id":"없음"})", "오류: 문서를 찾을 수 없습니다: 없음"},
      {"read_map", R"({"map_id":"a/b"})", "오류: 잘못된 문서 ID: a/b"},
      // Required arguments are checked in order, all before the map is loaded.
      {"update_node", R"({"map_id":"없음"})", "오류: 'node_id' 값이 필요합니다."},
      {"move_node", R"({"map_id":"m","node_id":"a"})", "오류: 'new_parent_id' 값이 필요합니다."},
      {"replace_map", R"({"map_id":"m","markdown":"  "})", "오류: 'markdown' 값이 필요합니다."},
      {"search_nodes", R"({"map_id":"m"})", "오류: 'query' 값이 필요합니다."},
      {"open_map", "{}", "오류: 'map_id' 값이 필요합니다."},
      {"open_map", R"({"map_id":"없음"})", "오류: 문서를 찾을 수 없습니다: 없음"},
      {"open_map", R"({"map_id":".hidden"})", "오류: 잘못된 문서 ID: .hidden"},
      // Nothing to add is reported before the parent is looked up.
      {"add_nodes", R"({"map_id":"m","texts":[" ","",3],"parent_id":"zz"})",
       "오류: 추가할 내용이 없습니다. markdown 또는 texts 를 넘겨 주세요."},
      {"add_nodes", R"({"map_id":"m","texts":["x"],"parent_id":"zz"})", "오류: 노드를 찾을 수 없습니다: zz"},
      {"add_nodes", R"({"map_id":"m","texts":["x"],"parent_id":" "})", "오류: 노드를 찾을 수 없습니다:  "},
      {"update_node", R"({"map_id":"m","node_id":"zz","text":"x"})", "오류: 노드를 찾을 수 없습니다: zz"},
      {"move_node", R"({"map_id":"m","node_id":"r","new_parent_id":"b"})",
       "오류: 중심 주제는 옮길 수 없습니다."},
      {"move_node", R"({"map_id":"m","node_id":"zz","new_parent_id":"b"})",
       "오류: 노드를 찾을 수 없습니다: zz"},
      {"move_node", R"({"map_id":"m","node_id":"a","new_parent_id":"a1"})",
       "오류: 노드를 자기 자신이나 하위 노드 아래로 옮길 수 없습니다."},
      {"move_node", R"({"map_id":"m","node_id":"a","new_parent_id":"a"})",
       "오류: 노드를 자기 자신이나 하위 노드 아래로 옮길 수 없습니다."},
      {"move_node", R"({"map_id":"m","node_id":"a","new_parent_id":"zz"})",
       "오류: 노드를 찾을 수 없습니다: zz"},
      {"delete_node", R"({"map_id":"m","node_id":"r"})", "오류: 중심 주제는 삭제할 수 없습니다."},
      {"delete_node", R"({"map_id":"m","node_id":"zz"})", "오류: 노드를 찾을 수 없습니다: zz"},
      // The layout is checked before the map is loaded, exactly and case-sensitively.
      {"set_layout", R"({"map_id":"없음","layout":" mindMap"})",
       "오류: 지원하지 않는 레이아웃입니다:  mindMap"},
      {"set_layout", R"({"map_id":"m","layout":"MindMap"})", "오류: 지원하지 않는 레이아웃입니다: MindMap"},
      {"set_layout", R"({"map_id":"m"})", "오류: 'layout' 값이 필요합니다."},
  };
  for (const Case& c : table) EXPECT_EQ(call(c.tool, c.args), c.reply) << c.tool << " " << c.args;
  EXPECT_EQ(file_bytes("m"), before);
  EXPECT_TRUE(launched.empty());
}

TEST_F(McpTools, AddNodesIndexRule) {
  struct Case {
    const char* index;  // the JSON text of the member, or nullptr for none
    std::vector<std::string> order;
  };
  // x and y go under the root's A, B, C. An integer index of 0 or less inserts first, 1 inserts
  // after A, and 3 or more appends; non-integers such as 1.5 and 1.0, strings, booleans and null
  // append as if no index were given. Integers past the signed 64-bit range append, while the most
  // negative 64-bit value inserts first.
  const Case table[] = {
      {nullptr, {"A", "B", "C", "x", "y"}},
      {"0", {"x", "y", "A", "B", "C"}},
      {"1", {"A", "x", "y", "B", "C"}},
      {"3", {"A", "B", "C", "x", "y"}},
      {"99", {"A", "B", "C", "x", "y"}},
      {"-5", {"x", "y", "A", "B", "C"}},
      {"1.5", {"A", "B", "C", "x", "y"}},
      {"1e1", {"A", "B", "C", "x", "y"}},
      {"1.0", {"A", "B", "C", "x", "y"}},
      {"9223372036854775807", {"A", "B", "C", "x", "y"}},
      {"9223372036854775808", {"A", "B", "C", "x", "y"}},
      {"-9223372036854775808", {"x", "y", "A", "B", "C"}},
      {"99999999999999999999999", {"A", "B", "C", "x", "y"}},
      {R"("1")", {"A", "B", "C", "x", "y"}},
      {"true", {"A", "B", "C", "x", "y"}},
      {"null", {"A", "B", "C", "x", "y"}},
  };
  for (const Case& c : table) {
    // The map is written again for every case, so each one starts from A, B, C.
    write_map("m", sample_tree());
    std::string args = R"({"map_id":"m","texts":["x","y"])";
    if (c.index != nullptr) args += std::string(R"(,"index":)") + c.index;
    args += "}";
    // Only the head of the reply is checked, because the ids after "[id:" are not known to the
    // test.
    ASSERT_TRUE(call("add_nodes", args).starts_with("노드 2개를 추가했습니다:\n- x [id:")) << args;
    EXPECT_EQ(children("m", "r"), c.order) << args;
  }
}

TEST_F(McpTools, AddNodesTakesOutlineThenTextsAndCountsSubtrees) {
  write_map("m", sample_tree());
  // Both markdown and texts are given: the outline's items come first, then the texts that are not
  // blank after trimming; the empty and blank texts and the number 5 are dropped.
  const std::string reply = call(
      "add_nodes",
      R"({"map_id":"m","parent_id":"b","markdown":"- 하나\n  - 하위\n- 둘","texts":["  셋  ",""," ",5]})");
  const bj::value r = root("m");
  const bj::array& added = r.at("children").at(1).at("children").as_array();
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(node_text(added[0]), "하나");
  EXPECT_EQ(node_text(added[0].at("children").at(0)), "하위");
  EXPECT_EQ(node_text(added[2]), "셋");
  // The count is 4 because the nested 하위 is counted, while the reply lists only the three
  // top-level additions with their ids.
  std::string expected = "노드 4개를 추가했습니다:";
  for (const bj::value& n : added)
    expected += "\n- " + node_text(n) + " [id:" + std::string(n.at("data").at("uid").as_string()) + "]";
  EXPECT_EQ(reply, expected);
  // Everything outside the tool's members stays as it was read.
  EXPECT_EQ(load("m")["custom"], "kept");
  EXPECT_EQ(load("m")["mindMap"].at("theme").at("template"), "dark");
}

TEST_F(McpTools, UpdateNodeFieldsAndIconLevels) {
  struct Case {
    const char* fields;       // members added to the call
    const char* data_before;  // extra members of node a's data before the call
    const char* data_after;   // the node's data after the call, without text, uid and note
  };
  // priority is clamped to 1 to 9 and replaces every "priority_" icon, even a bare one, placed
  // before the other icons; 0 or less removes them. A non-integer number, an unsigned value above
  // the signed range, or a string leaves the icons alone, and an icon value that is not an array
  // is replaced. progress is clamped to 8, 0 removes it, and given together with priority it comes
  // first.
  const Case table[] = {
      {R"("priority":12)", R"({"icon":["priority_2","x","progress_3","priority_"]})",
       R"({"icon":["priority_9","x","progress_3"]})"},
      {R"("priority":-1)", R"({"icon":["priority_2","priority_7"]})", R"({"icon":[]})"},
      {R"("priority":0)", R"({"icon":["priority_2","x"]})", R"({"icon":["x"]})"},
      {R"("priority":3.5)", R"({"icon":["priority_2"]})", R"({"icon":["priority_2"]})"},
      {R"("priority":18446744073709551615)", R"({"icon":["priority_2"]})", R"({"icon":["priority_2"]})"},
      {R"("priority":"3")", R"({})", R"({})"},
      {R"("priority":4)", R"({"icon":"not an array"})", R"({"icon":["priority_4"]})"},
      {R"("progress":9,"priority":1)", R"({})", R"({"icon":["progress_8","priority_1"]})"},
      {R"("progress":0)", R"({})", R"({"icon":[]})"},
      {R"("tags":[" a ",1,"",{"t":1},"b"])", R"({"tag":[{"text":"old"}]})", R"({"tag":[" a ","","b"]})"},
      {R"("tags":[])", R"({"tag":["old"]})", R"({"tag":[]})"},
      {R"("tags":"x")", R"({"tag":["old"]})", R"({"tag":["old"]})"},
      {R"("hyperlink":"https://e.com")", R"({"hyperlinkTitle":"t"})",
       R"({"hyperlinkTitle":"t","hyperlink":"https://e.com"})"},
      {R"("hyperlink":"")", R"({"hyperlink":"u","hyperlinkTitle":"t"})", R"({})"},
      {R"("text":"")", R"({"richText":true})", R"({})"},
      {R"("text":7)", R"({"richText":true})", R"({"richText":true})"},
      {"", R"({"keep":1})", R"({"keep":1})"},
  };
  // tags replaces the tag list with only its string items, kept untrimmed and even when empty; a
  // non-array tags is ignored. An empty hyperlink removes the link and its title, empty text
  // clears richText, and a non-string text changes nothing.
  for (const Case& c : table) {
    bj::value tree = sample_tree();
    bj::object& data = tree.at("children").at(0).at("data").as_object();
    const bj::value extra = bm::json::parse(c.data_before).value();
    // The case's extra members are merged into node a's data before the map is saved.
    for (const auto& kv : extra.as_object()) data[kv.key()] = kv.value();
    write_map("m", std::move(tree));
    std::string args = R"({"map_id":"m","node_id":"a")";
    if (*c.fields) args += std::string(",") + c.fields;
    args += "}";
    ASSERT_EQ(call("update_node", args), "노드를 수정했습니다: a") << args;
    // uid and note are dropped, and text only while it is still the untouched "A", so data_after
    // lists just the members the call set or kept.
    bj::object after = data_of(root("m"), "a");
    after.erase("uid");
    after.erase("note");
    if (after.contains("text") && after["text"] == "A") after.erase("text");
    // Empty text must stay present and empty; it is checked and removed here so data_after can
    // show richText gone.
    if (std::string_view(c.fields) == R"("text":"")") {
      EXPECT_EQ(after["text"], "");
      after.erase("text");
    }
    EXPECT_EQ(bm::json::compact(after), c.data_after) << args;
  }
}

TEST_F(McpTools, UpdateNodeNoteAndRewriteWithoutFields) {
  write_map("m", sample_tree());
  EXPECT_EQ(call("update_node", R"({"map_id":"m","node_id":"b","note":"메모"})"), "노드를 수정했습니다: b");
  EXPECT_EQ(data_of(root("m"), "b").at("note"), "메모");
  EXPECT_EQ(call("update_node", R"({"map_id":"m","node_id":"b","note":""})"), "노드를 수정했습니다: b");
  // An empty note removes the member instead of storing an empty string.
  EXPECT_FALSE(data_of(root("m"), "b").contains("note"));
  // With no field the file is still written again (its updatedAt moves on).
  const auto stamp = load("m")["updatedAt"];
  ::usleep(5000);
  EXPECT_EQ(call("update_node", R"({"map_id":"m","node_id":"b"})"), "노드를 수정했습니다: b");
  EXPECT_NE(load("m")["updatedAt"], stamp);
}

TEST_F(McpTools, MoveNode) {
  write_map("m", sample_tree());
  // Within its parent: the index counts the siblings without the moved node.
  EXPECT_EQ(call("move_node", R"({"map_id":"m","node_id":"c","new_parent_id":"r","index":0})"),
            "노드를 옮겼습니다.");
  EXPECT_EQ(children("m", "r"), (std::vector<std::string>{"C", "A", "B"}));
  // With C taken out the siblings are A and B, so index 2 is the end and the original order
  // returns.
  EXPECT_EQ(call("move_node", R"({"map_id":"m","node_id":"c","new_parent_id":"r","index":2})"),
            "노드를 옮겼습니다.");
  EXPECT_EQ(children("m", "r"), (std::vector<std::string>{"A", "B", "C"}));
  // With its subtree, under another parent, at the end by default.
  EXPECT_EQ(call("move_node", R"({"map_id":"m","node_id":"a","new_parent_id":"c"})"), "노드를 옮겼습니다.");
  EXPECT_EQ(children("m", "r"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(children("m", "c"), (std::vector<std::string>{"A"}));
  // A's own children come along under C unchanged.
  EXPECT_EQ(children("m", "a"), (std::vector<std::string>{"A1", "A2"}));
}

// Two nodes share the uid "dup": the first in pre-order (deep under P) is the one checked, while a
// search of direct children first would find the second (a child of the root) holding the new
// parent. The node checked must be the one moved, and the other must stay where it is.
TEST_F(McpTools, MoveNodeMovesTheNodeItCheckedWhenUidsRepeat) {
  write_map("m", node("중심", "r",
                      {node("P", "p", {node("first dup", "dup", {node("T", "t")})}),
                       node("second dup", "dup", {node("Q", "q")})}));
  EXPECT_EQ(call("move_node", R"({"map_id":"m","node_id":"dup","new_parent_id":"q"})"), "노드를 옮겼습니다.");
  EXPECT_EQ(children("m", "r"), (std::vector<std::string>{"P", "second dup"}));
  EXPECT_EQ(children("m", "p"), std::vector<std::string>{});
  EXPECT_EQ(children("m", "q"), (std::vector<std::string>{"first dup"}));
}

TEST_F(McpTools, DeleteNodeReportsDescendants) {
  write_map("m", sample_tree());
  // Only descendants are counted: A2 has none, and A has one left because A2 was already deleted.
  EXPECT_EQ(call("delete_node", R"({"map_id":"m","node_id":"a2"})"), "'A2' 와 하위 노드 0개를 삭제했습니다.");
  EXPECT_EQ(call("delete_node", R"({"map_id":"m","node_id":"a"})"), "'A' 와 하위 노드 1개를 삭제했습니다.");
  EXPECT_EQ(children("m", "r"), (std::vector<std::string>{"B", "C"}));
}

TEST_F(McpTools, CreateMapTitlesLayoutsAndLaunch) {
  struct Case {
    const char* args;
    const char* id;
    const char* title;
    const char* layout;
    bool launched;
  };
  // id is the file name and title the stored title. With neither title nor a markdown heading the
  // default name is used; a "#" heading gives both; a title is trimmed; "Fishbone" is not a
  // layout, so mindMap is used; only the boolean false stops the launch, so "no" and null still
  // open; "a/b: c" is stored under the id "a b c"; a taken id gets " (2)".
  const Case table[] = {
      {R"({"open":false})", "새 마인드맵", "새 마인드맵", "mindMap", false},
      {R"({"markdown":"# 카페\n## 자금","layout":"fishbone"})", "카페", "카페", "fishbone", true},
      {R"({"title":"  제목  ","layout":"Fishbone","open":"no"})", "제목", "제목", "mindMap", true},
      {R"({"title":"a/b: c","markdown":"  \n","open":null})", "a b c", "a/b: c", "mindMap", true},
      {R"({"title":"새 마인드맵","open":false})", "새 마인드맵 (2)", "새 마인드맵", "mindMap", false},
  };
  for (const Case& c : table) {
    launched.clear();
    const std::string reply = call("create_map", c.args);
    const std::string head = std::string("맵을 만들었습니다. map_id: ") + c.id + "\n";
    ASSERT_TRUE(reply.starts_with(head)) << reply;
    bj::object doc = load(c.id);
    EXPECT_EQ(doc["title"], c.title) << c.args;
    EXPECT_EQ(doc["mindMap"].at("layout"), c.layout) << c.args;
    EXPECT_EQ(launched, c.launched ? std::vector<std::string>{c.id} : std::vector<std::string>{});
    // The "opened in the app" suffix appears exactly when a launch was asked and succeeded.
    EXPECT_EQ(reply.find(", 앱에서 열었습니다.") != std::string::npos, c.launched) << reply;
  }
  // The reply's count and outline are those of the saved tree; a failed launch is told in place of
  // the suffix: the map was made but not opened.
  launch_fails = true;
  const std::string reply = call("create_map", R"({"title":"T","markdown":"- 하나\n- 둘"})");
  const bj::value r = root("T");
  // Each node is "- text  [id:uid]" with two spaces of indent per level; the count 3 is the root T
  // and its two children.
  std::string outline = "- T  [id:" + std::string(r.at("data").at("uid").as_string()) + "]\n";
  for (const bj::value& c : r.at("children").as_array())
    outline += "  - " + node_text(c) + "  [id:" + std::string(c.at("data").at("uid").as_string()) + "]\n";
  EXPECT_EQ(reply, "맵을 만들었습니다. map_id: T\n노드 3개, 앱에서 열지 못했습니다: 앱 실행 실패: test\n\n" +
                       outline);
  EXPECT_EQ(launched, std::vector<std::string>{"T"});
}

// A stem that is a valid id on its own can outgrow the 200-byte limit with its " (n)" suffix: the
// creation then fails with the id error of that candidate and leaves no file an id could not name.
TEST_F(McpTools, CreateMapRefusesASuffixedIdBeyondTheLimit) {
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "\U0001F600";  // 200 bytes
  const std::string args = R"({"open":false,"title":")" + wide + R"("})";
  ASSERT_TRUE(call("create_map", args).starts_with("맵을 만들었습니다. map_id: " + wide + "\n"));
  // The stem alone is 200 bytes; adding " (2)" makes 204, past the limit, so the second call is
  // refused naming that candidate.
  EXPECT_EQ(call("create_map", args), "오류: 잘못된 문서 ID: " + wide + " (2)");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(env.docs())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{wide + ".bmap"});
}

TEST_F(McpTools, ReadMapFormats) {
  bj::value tree = sample_tree();
  // B's text gets an inner newline: the text outline shows it as a space, and the note's newline
  // as " / ".
  tree.at("children").at(1).at("data").as_object()["text"] = "B\n둘째";
  write_map("m", std::move(tree), "샘플");
  EXPECT_EQ(call("read_map", R"({"map_id":"m"})"),
            "제목: 샘플 | 레이아웃: mindMap | 노드 6개\n"
            "- 중심  [id:r]\n"
            "  - A  [id:a]  (메모: 첫 줄 / 둘째 줄)\n"
            "    - A1  [id:a1]\n"
            "    - A2  [id:a2]\n"
            "  - B 둘째  [id:b]\n"
            "  - C  [id:c]\n");
  // format is matched case-sensitively, so "JSON" falls back to the text outline.
  EXPECT_EQ(call("read_map", R"({"map_id":"m","format":"JSON"})"), call("read_map", R"({"map_id":"m"})"));
  // The json format returns the stored mindMap member pretty-printed, not the whole document.
  EXPECT_EQ(call("read_map", R"({"map_id":"m","format":"json"})"), bm::json::pretty(load("m")["mindMap"]));
  EXPECT_TRUE(call("read_map", R"({"map_id":"m","format":"markdown"})").starts_with("# 중심\n"));
}

TEST_F(McpTools, ReplaceMapKeepsEverythingButTheTree) {
  write_map("m", sample_tree(), "샘플");
  // The layout is changed first, so the replace can be shown to keep it.
  ASSERT_EQ(call("set_layout", R"({"map_id":"m","layout":"rightFishbone"})"),
            "레이아웃을 rightFishbone 로 바꿨습니다.");
  const std::string reply = call("replace_map", R"({"map_id":"m","markdown":"- 새 가지\n  - 잎"})");
  bj::object doc = load("m");
  const bj::value& r = doc["mindMap"].at("root");
  // The new root takes the document title, not the old root text, and a uid other than "r";
  // layout, theme, the custom member and the title all stay.
  EXPECT_EQ(node_text(r), "샘플");
  EXPECT_EQ(node_text(r.at("children").at(0)), "새 가지");
  EXPECT_NE(r.at("data").at("uid"), "r");
  EXPECT_EQ(doc["mindMap"].at("layout"), "rightFishbone");
  EXPECT_EQ(doc["mindMap"].at("theme").at("template"), "dark");
  EXPECT_EQ(doc["custom"], "kept");
  EXPECT_EQ(doc["title"], "샘플");
  EXPECT_TRUE(reply.starts_with("맵 내용을 바꿨습니다.\n- 샘플  [id:")) << reply;
}

TEST_F(McpTools, SearchNodes) {
  bj::array many;
  for (int i = 0; i < 120; ++i) many.push_back(node("항목 " + std::to_string(i), "n" + std::to_string(i)));
  write_map("big", node("Σ 루트", "big-r", std::move(many)));
  write_map("m", sample_tree());
  const std::string big = call("search_nodes", R"({"query":"항목","map_id":"big"})");
  // 120 nodes match but at most 50 are listed: 51 newlines are the count line plus 50 hit lines,
  // while the count still says 120.
  EXPECT_TRUE(big.starts_with("120건\n- map_id: big | Σ 루트 > 항목 0 [id:n0]\n")) << big;
  EXPECT_EQ(std::count(big.begin(), big.end(), '\n'), 51);
  // Case-insensitive over Unicode, in texts and notes; the path runs from the root to the hit.
  EXPECT_EQ(call("search_nodes", R"({"query":"σ 루"})"), "1건\n- map_id: big | Σ 루트 [id:big-r]\n");
  EXPECT_EQ(call("search_nodes", R"({"query":"둘째 줄","map_id":"m"})"),
            "1건\n- map_id: m | 중심 > A [id:a]\n");
  EXPECT_EQ(call("search_nodes", R"({"query":"a1"})"), "1건\n- map_id: m | 중심 > A > A1 [id:a1]\n");
  // An unknown map_id gives no hits rather than the not-found error read_map gives, and the query
  // is echoed untrimmed.
  EXPECT_EQ(call("search_nodes", R"({"query":"항목","map_id":"없음"})"), "'항목' 검색 결과가 없습니다.");
  EXPECT_EQ(call("search_nodes", R"({"query":" 없는 말 "})"), "' 없는 말 ' 검색 결과가 없습니다.");
}

TEST(McpSearch, LowerCaseIsFullUnicode) {
  // ß stays as it is. Σ becomes final ς only at a word end after a cased letter: ΟΔΟΣ and AΣ end
  // in ς, while Σ before a space, at the start, or after uncased Hangul stays σ. İ becomes i with
  // a combining dot, and fullwidth letters lower to fullwidth.
  const std::pair<const char*, const char*> cases[] = {
      {"ÄBC Straße", "äbc straße"},
      {"ΟΔΟΣ", "οδος" /* final sigma */},
      {"Σ 루트", "σ 루트"},
      {"ΣΑ", "σα"},
      {"İ", "i\u0307"},
      {"ＡＢＣ", "ａｂｃ"},
      // ASCII and Hangul take a shorter way; the sigma rule still sees them as cased or not.
      {"Hello 세계 ABC", "hello 세계 abc"},
      {"AΣ", "aς"},
      {"가Σ", "가σ"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(lower_case(in), out) << in;
}

TEST_F(McpTools, ListMapsAndOpenMap) {
  // With no documents the reply names the folder the tools read.
  EXPECT_EQ(call("list_maps", "{}"), "문서가 없습니다. 문서 폴더: " + env.docs().string());
  write_map("m", sample_tree(), "샘플");
  EXPECT_EQ(call("list_maps", "{}"), "- id: m | 제목: 샘플 | 노드 6개\n");
  EXPECT_EQ(call("open_map", R"({"map_id":"m"})"), "앱에서 'm' 를 열었습니다.");
  EXPECT_EQ(launched, std::vector<std::string>{"m"});
  launch_fails = true;
  // A failed launch is the tool's error here, whereas create_map still succeeds and only reports
  // it.
  EXPECT_EQ(call("open_map", R"({"map_id":"m"})"), "오류: 앱 실행 실패: test");
  // A folder that carries a document's name is no document: the editor is not started for it.
  launch_fails = false;
  fs::create_directory(env.docs() / "폴더.bmap");
  EXPECT_EQ(call("open_map", R"({"map_id":"폴더"})"), "오류: 문서를 찾을 수 없습니다: 폴더");
  // launched already held two ids; the folder case must add none, so the size stays at 2.
  EXPECT_EQ(launched.size(), 2u);
}

// Two processes create maps of one title at the same time: each creation gets its own file, none
// replaces another's.
TEST_F(McpTools, ConcurrentCreationsNeverOverwrite) {
  // Each of two child processes creates 40 maps of one title and exits 1 on any failure; _exit
  // leaves the child without running the parent's test framework exit handling.
  constexpr int kPerWriter = 40;
  pid_t writers[2];
  for (pid_t& w : writers) {
    w = ::fork();
    ASSERT_GE(w, 0);
    if (w == 0) {
      for (int i = 0; i < kPerWriter; ++i) {
        bj::object args{{"title", "같은 제목"}, {"open", false}};
        if (!execute_mcp_tool("create_map", args).ok()) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (pid_t w : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(w, &status, 0), w);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(env.docs())) names.insert(e.path().filename().string());
  // 80 files for 80 creations show none replaced another; the names include the bare title and "
  // (80)".
  EXPECT_EQ(names.size(), 2u * kPerWriter);
  EXPECT_TRUE(names.contains("같은 제목.bmap"));
  EXPECT_TRUE(names.contains("같은 제목 (80).bmap"));
}

// A rename replaces a file whatever its mode: every writing tool must refuse a map the user made
// read-only, and leave it byte for byte (and mode) as it was.
TEST_F(McpTools, ReadOnlyMapsAreRefusedAndLeftAsTheyAre) {
  write_map("m", sample_tree());
  const fs::path file = env.docs() / "m.bmap";
  // Write permission is removed for everyone, so only the file mode stands between the tools and
  // the file.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(env.docs().c_str(), 0777), 0);  // the folder stays writable: only the file is protected
  const std::string before = file_bytes("m");
  const std::pair<const char*, const char*> writes[] = {
      {"add_nodes", R"({"map_id":"m","texts":["새 노드"]})"},
      {"update_node", R"({"map_id":"m","node_id":"a","text":"바뀜"})"},
      {"move_node", R"({"map_id":"m","node_id":"b","new_parent_id":"a"})"},
      {"delete_node", R"({"map_id":"m","node_id":"c"})"},
      {"replace_map", R"({"map_id":"m","markdown":"# 새 내용"})"},
      {"set_layout", R"({"map_id":"m","layout":"timeline"})"},
  };
  // The calls run as an unprivileged user, since root may write the file whatever its mode; the
  // result is empty when the switch is impossible.
  const auto replies = bm::testing::run_unprivileged([&] {
    std::string out;
    for (const auto& [tool, args] : writes) out += call(tool, args) + "\n";
    return out;
  });
  if (!replies) GTEST_SKIP() << "running as root without the right to switch to an unprivileged user";
  std::string expected;
  // Each of the six writing tools must fail with the same save error text.
  for (std::size_t i = 0; i < std::size(writes); ++i)
    expected += "오류: 저장 실패: Permission denied (os error 13)\n";
  EXPECT_EQ(*replies, expected);
  EXPECT_EQ(file_bytes("m"), before);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // No temporary or replacement file is left beside the map.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(env.docs())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"m.bmap"});
}

TEST(McpSearch, JoinsPathsOnlyForTheHitsKeptButCountsAll) {
  // A deep chain where every node matches: only the kept hits may cost a joined path.
  bj::value root = new_node("q0");
  bj::value* tip = &root;
  for (int i = 1; i < 5; ++i) {
    bj::array& children = tip->get_object()["children"].get_array();
    children.push_back(new_node("q" + std::to_string(i)));
    tip = &children.back();
  }
  std::vector<std::string_view> path;
  std::vector<SearchHit> hits;
  // With a limit of 2 only two hits are kept, yet the return value counts all 5 matches; the
  // second kept hit's path joins the root and its child.
  EXPECT_EQ(search_subtree(root, "q", path, hits, 2), 5u);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].path, "q0 > q1");
  // The caller's path stack is back to empty after the walk.
  EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace bm::mcp
