/*
 * Exercises the outline reader and writer in both directions. parse_outline turns markdown into an
 * array of top-level nodes, and markdown_to_tree adds a root chosen by title. tree_to_markdown
 * writes a tree back out. Each result is reduced by shape to a short text, so a whole tree can be
 * compared as one string.
 */
#include <gtest/gtest.h>

#include "model/node.hpp"
#include "model/outline_parse.hpp"
#include "model/outline_write.hpp"
#include "platform/json.hpp"

namespace bm {
namespace {

namespace bj = boost::json;

// A readable form of a tree: text, {note}, [children].
std::string shape(const bj::value& node) {
  // Text first, then the note in braces if data has one, then the children in brackets. The at()
  // calls throw unless data is an object and children an array.
  std::string s = node_text(node);
  const auto& data = node.at("data").get_object();
  if (const auto* note = data.if_contains("note")) s += "{" + std::string(note->get_string()) + "}";
  const auto& children = node.at("children").get_array();
  if (!children.empty()) {
    s += "[";
    for (std::size_t i = 0; i < children.size(); ++i) s += (i ? "," : "") + shape(children[i]);
    s += "]";
  }
  return s;
}

// Top-level entries are joined with " | ", so a bare parse with several roots stays readable.
std::string shape(const bj::array& top) {
  std::string s;
  for (std::size_t i = 0; i < top.size(); ++i) s += (i ? " | " : "") + shape(top[i]);
  return s;
}

// Each case pairs an input with its expected shape; the trailing comments explain the rule that
// decides that case.
TEST(ParseOutline, FollowsTheGrammar) {
  const std::pair<const char*, const char*> cases[] = {
      {"# Plan\n## Goals\n- ship\n  - test\n", "Plan[Goals[ship[test]]]"},
      // indent unit is the smallest indent of an item: 2 here, so b is deeper than c
      {"- a\n    - b\n  - c", "a[b,c]"},
      {"- a\n    - b", "a[b]"},
      {"- a\n    - b\n  2024 was good", "a[b{2024 was good}]"},  // a year counts for the unit
      {"- a\n```\n  - x\n```\n    - b", "a[b]"},                 // fenced items count too, then drop
      {"- a\n\t- b\n    - c", "a[b,c]"},                         // a tab is four spaces
      {"- a\tb", "a    b"},
      {"# H\ntext one\n  text two\n", "H{text one\ntext two}"},
      {"first line\n# H", "first line | H"},
      {"1. a\n10) b\n100. c\n1000. d\n1.d", "a | b | c{1000. d\n1.d}"},
      {"- \n-\n-x", "{-\n-x}"},
      {"####### x\n#x", "####### x{#x}"},
      {"##\n- item", "item"},  // "##" alone sets the heading level without a node
      {"##\n- item\n# top\n- low", "item | top[low]"},
      {"# A\n```js\n# B\n```\n# C", "A | C"},
      {"# A\n```\n# B", "A"},
      {"- [x] **Done** __now__\n- use `code`\n- [ ] [ ] a\n- [ ] [x] [X] b", "Done now | use code | a | b"},
      {"# A #", "A #"},
      {"# Plan\r\n## Goals\r\nnote\r", "Plan[Goals{note}]"},
      {"\u3000- wide\n", "wide"},  // an ideographic space is 3 bytes of indent
      {"", ""},
      {"  \n\t\n", ""},
      {"# a\n### c\n## b", "a[c,b]"},  // levels only order entries
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(shape(parse_outline(in)), out) << in;
}

// The key order is checked on its own because shape ignores it. Text and uid come as a new node
// lays them out, and the note is appended after them.
TEST(ParseOutline, NodesAreNewNodesWithNoteLast) {
  bj::array top = parse_outline("# T\nn");
  const auto& data = top[0].at("data").get_object();
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ((data.begin() + 0)->key(), "text");
  EXPECT_EQ((data.begin() + 1)->key(), "uid");
  EXPECT_EQ((data.begin() + 2)->key(), "note");
  EXPECT_EQ(data.at("uid").get_string().size(), 12u);
}

// A lone top entry becomes the root when its text equals the title or the title is empty.
// Otherwise the title wraps the entries, and with no title and several entries a fixed default
// text is used.
TEST(MarkdownToTree, PicksTheRootByTitle) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"# T", "T", "T"},
      {"# T", "", "T"},
      {"# T", "U", "U[T]"},
      {"# A\n# B", "", "중심 주제[A,B]"},
      {"", "T", "T"},
      {"", "", "중심 주제"},
      {"- x", "__tmp__", "__tmp__[x]"},
      {"# T", " T", " T[T]"},  // the title is compared as given
  };
  for (const auto& [md, title, out] : cases) EXPECT_EQ(shape(markdown_to_tree(md, title)), out) << md;
}

// Normalizing first gives every node data and an array of children, which shape and
// tree_to_markdown read directly.
bj::value tree(const char* json) {
  bj::value v = json::parse(json).value();
  normalize_node(v);
  return v;
}

TEST(TreeToMarkdown, WritesHeadingsThenNestedItems) {
  bj::value root = tree(R"({"data":{"text":"Plan"},"children":[
      {"data":{"text":"A"},"children":[{"data":{"text":"a1"},"children":[{"data":{"text":"a11"}}]},
                                       {"data":{"text":"a2"}}]},
      {"data":{"text":"B"}}]})");
  // The root becomes "#", its children "##", and deeper levels become "-" items indented two
  // spaces per level, with blank lines after each block.
  EXPECT_EQ(tree_to_markdown(root), "# Plan\n\n## A\n\n- a1\n  - a11\n- a2\n\n## B\n\n");
}

// Notes below heading level are dropped, and an item's newline becomes a space. Heading text keeps
// its newline, non-array children are skipped, and a non-object child writes an empty heading.
TEST(TreeToMarkdown, EdgeForms) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"data":{"text":"R","note":"n"}})", "# R\n\nn\n\n"},
      {R"({"data":{"text":"R"},"children":[{"data":{"text":"C","note":"cn"},"children":[
          {"data":{"text":"d","note":"dropped"},"children":[{"data":{"text":"x\ny\r"}}]}]}]})",
       "# R\n\n## C\n\ncn\n\n- d\n  - x y\r\n\n"},
      {R"({"data":{"text":"two\nlines"}})", "# two\nlines\n\n"},
      {R"({})", "# \n\n"},
      {R"({"data":{"text":"R"},"children":{"x":1}})", "# R\n\n"},
      {R"({"data":{"text":"R"},"children":[5]})", "# R\n\n## \n\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(tree_to_markdown(json::parse(in).value()), out) << in;
}

TEST(TreeToMarkdown, ReadsBackIntoTheSameShape) {
  bj::value root = tree(R"({"data":{"text":"Plan","note":"why"},"children":[
      {"data":{"text":"A","note":"a note"},"children":[{"data":{"text":"a1"},"children":[{"data":{"text":"a11"}}]}]},
      {"data":{"text":"B"}}]})");
  // Passing "Plan" as the title makes the single "# Plan" heading the root instead of wrapping it.
  EXPECT_EQ(shape(markdown_to_tree(tree_to_markdown(root), "Plan")), shape(root));
}

}  // namespace
}  // namespace bm
