/*
 * Turns Markdown outline text into node trees in two passes. First, each line is cut into indent
 * and content and classified as a code fence, a heading, a list item or plain text, which yields a
 * flat list of entries that each carry a level. Then the entries are nested by level with a stack
 * of open nodes. Headings set a level context, and list items add their indent depth to it.
 * clean_outline_text strips the markers from every node text, and markdown_to_tree gives the
 * result a single root.
 */
#include "model/outline_parse.hpp"

#include <algorithm>
#include <vector>

#include "model/node.hpp"
#include "platform/utf8.hpp"

namespace bm {

namespace bj = boost::json;

namespace {

struct Line {
  std::string content;  // without leading white space
  std::size_t indent;   // bytes of leading white space
};

// Cuts at line feeds (a carriage return right before one goes with it); a final line feed does not
// make an empty last line. Tabs become four spaces before the indent is measured.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    if (!last && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string line;
    line.reserve(raw.size());
    for (char c : raw) {
      if (c == '\t')
        line += "    ";
      else
        line.push_back(c);
    }
    const std::size_t indent = utf8::leading_white_space(line);
    lines.push_back({line.substr(indent), indent});
    start = end + 1;
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_bullet(std::string_view content) {
  return starts_with(content, "- ") || starts_with(content, "* ") || starts_with(content, "+ ");
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The smallest indent of an indented list item or digit-led line; 2 when there is none.
std::size_t indent_unit(const std::vector<Line>& lines) {
  std::size_t unit = 0;
  for (const Line& l : lines) {
    if (l.indent == 0) continue;
    // Only list items and digit-led lines set the unit: a paragraph line indented 3 is ignored,
    // and bullets indented 4 and 8 give a unit of 4.
    if (!is_bullet(l.content) && !(!l.content.empty() && is_ascii_digit(l.content[0]))) continue;
    if (unit == 0 || l.indent < unit) unit = l.indent;
  }
  return unit == 0 ? 2 : unit;
}

// The item text when the content is a list item ("- ", "* ", "+ ", or 1-3 digits and ". " / ") ").
bool list_item_text(std::string_view content, std::string_view* item) {
  if (is_bullet(content)) {
    *item = content.substr(2);
    return true;
  }
  std::size_t digits = 0;
  while (digits < content.size() && is_ascii_digit(content[digits])) ++digits;
  // Numbers of 1 to 3 digits: "12. x" gives "x", while "1234. x" and a bare "1." (no room for the
  // marker) are not items.
  if (digits < 1 || digits > 3 || content.size() < digits + 2) return false;
  const std::string_view marker = content.substr(digits, 2);
  if (marker != ". " && marker != ") ") return false;
  *item = content.substr(digits + 2);
  return true;
}

struct Entry {
  std::string text;
  std::size_t level;
  std::string note;
};

void add_note(Entry& e, std::string_view line) {
  // Note lines are joined by line feeds, with none before the first.
  if (!e.note.empty()) e.note.push_back('\n');
  e.note.append(line);
}

void remove_all(std::string& s, std::string_view what) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // Left to right and without overlap: "***" loses its first two stars and keeps the third.
    if (s.compare(i, what.size(), what) == 0) {
      i += what.size();
    } else {
      out.push_back(s[i++]);
    }
  }
  s = std::move(out);
}

}  // namespace

std::string clean_outline_text(std::string_view text) {
  std::string_view t = utf8::trim(text);
  for (std::string_view box : {"[ ] ", "[x] ", "[X] "}) {
    while (starts_with(t, box)) t.remove_prefix(box.size());
  }
  std::string s(t);
  remove_all(s, "**");
  remove_all(s, "__");
  remove_all(s, "`");
  // Trimmed again because removed markers can leave edge spaces: "** a **" becomes " a " and then
  // "a".
  return std::string(utf8::trim(s));
}

bj::array parse_outline(std::string_view text) {
  const std::vector<Line> lines = split_lines(text);
  const std::size_t unit = indent_unit(lines);
  std::size_t heading_level = 0;
  bool in_fence = false;
  std::vector<Entry> entries;

  for (const Line& l : lines) {
    const std::string_view content = l.content;
    // A fence line is itself dropped, and an unclosed fence drops every line after it.
    if (content.size() >= 3 && starts_with(content, "```")) {
      in_fence = !in_fence;
      continue;
    }
    if (content.empty() || in_fence) continue;

    if (content[0] == '#') {
      const std::size_t hashes = content.find_first_not_of('#') == std::string_view::npos
                                     ? content.size()
                                     : content.find_first_not_of('#');
      // A run of 7 or more hashes is no heading and falls through to the item and text checks.
      if (hashes <= 6) {
        const std::string_view after = content.substr(hashes);
        const std::string_view heading = utf8::trim(after);
        // A bare "###" makes no node but still sets the level for the items below it.
        if (heading.empty()) {
          heading_level = hashes;
          continue;
        }
        // after is non-empty here because heading is; "#tag" with no space falls through and
        // becomes text.
        if (after[0] == ' ') {
          entries.push_back({clean_outline_text(heading), hashes, {}});
          heading_level = hashes;
          continue;
        }
      }
    }

    std::string_view item;
    if (list_item_text(content, &item)) {
      // With unit 2 under "## A" (level 2), "- b" gets level 3 and "  - c" gets level 4.
      entries.push_back({clean_outline_text(item), l.indent / unit + heading_level + 1, {}});
      continue;
    }
    // Text before any entry becomes a node at least at level 1; text after one joins the latest
    // entry's note.
    if (entries.empty()) {
      entries.push_back({clean_outline_text(content), std::max<std::size_t>(heading_level, 1), {}});
    } else {
      add_note(entries.back(), utf8::trim(content));
    }
  }

  // Parent = nearest earlier entry of a smaller level, kept as a stack of open entries.
  bj::array top;
  // Once the pops below are done, every entry left on the stack is an ancestor of the new node, so
  // no stored pointer refers into the sibling array that push_back may reallocate.
  std::vector<std::pair<bj::value*, std::size_t>> open;  // node, level
  for (Entry& e : entries) {
    bj::value node = new_node(e.text);
    if (!e.note.empty()) node.get_object()["data"].get_object()["note"] = e.note;
    while (!open.empty() && open.back().second >= e.level) open.pop_back();
    bj::array& siblings = open.empty() ? top : open.back().first->get_object()["children"].get_array();
    siblings.push_back(std::move(node));
    open.push_back({&siblings.back(), e.level});
  }
  return top;
}

bj::value markdown_to_tree(std::string_view markdown, std::string_view title) {
  bj::array top = parse_outline(markdown);
  // An empty outline never takes this branch, so it yields a root with no children.
  if (top.size() == 1 && (title.empty() || node_text(top[0]) == title)) return std::move(top[0]);
  bj::value root = new_node(title.empty() ? std::string_view("중심 주제") : title);
  root.get_object()["children"] = std::move(top);
  return root;
}

}  // namespace bm
