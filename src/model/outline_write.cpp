/*
 * Writes a node tree as Markdown. append_markdown emits the root and its children as headings
 * through append_heading, with their notes, and passes each grandchild to write_outline_items,
 * which writes that subtree as a bullet list indented by depth. Notes below the second level are
 * not written.
 */
#include "model/outline_write.hpp"

#include <algorithm>
#include <vector>

#include "model/node.hpp"

namespace bm {

namespace bj = boost::json;

namespace {

void append_heading(std::string& out, std::string_view marks, const bj::value& node) {
  out += marks;
  out += node_data_text(node, "text");
  // The blank line sets a note apart as its own paragraph.
  out += "\n\n";
  const std::string_view note = node_data_text(node, "note");
  if (!note.empty()) {
    out += note;
    out += "\n\n";
  }
}

}  // namespace

void write_outline_items(const bj::value& node, std::size_t depth, std::string& out) {
  // Pre-order with an explicit stack, so deep trees cannot exhaust the thread's stack.
  std::vector<std::pair<const bj::value*, std::size_t>> todo{{&node, depth}};
  while (!todo.empty()) {
    auto [v, d] = todo.back();
    todo.pop_back();
    out.append(d * 2, ' ');
    out += "- ";
    const std::size_t at = out.size();
    out += node_data_text(*v, "text");
    // Only the text just appended, from at, is changed, so a multi-line text stays on one item
    // line.
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\n', ' ');
    out.push_back('\n');
    if (const bj::array* children = node_children(*v)) {
      // Pushed in reverse so the first child is popped first, which keeps document order.
      for (auto it = children->rbegin(); it != children->rend(); ++it) todo.push_back({&*it, d + 1});
    }
  }
}

std::string tree_to_markdown(const bj::value& root) {
  std::string out;
  append_markdown(root, out);
  return out;
}

void append_markdown(const bj::value& root, std::string& out) {
  append_heading(out, "# ", root);
  const bj::array* children = node_children(root);
  if (children == nullptr) return;
  for (const bj::value& child : *children) {
    append_heading(out, "## ", child);
    const bj::array* grandchildren = node_children(child);
    if (grandchildren == nullptr || grandchildren->empty()) continue;
    for (const bj::value& g : *grandchildren) write_outline_items(g, 0, out);
    // A blank line closes each list before the next heading.
    out.push_back('\n');
  }
}

}  // namespace bm
