#include "model/outline_write.hpp"

#include <vector>

#include "model/node.hpp"

namespace bm {

namespace bj = boost::json;

namespace {

const bj::array* children_of(const bj::value& node) {
  if (!node.is_object()) return nullptr;
  const bj::value* c = node.get_object().if_contains("children");
  return c != nullptr && c->is_array() ? &c->get_array() : nullptr;
}

// `data.note` when it is a non-empty text.
std::string_view note_of(const bj::value& node) {
  if (!node.is_object()) return {};
  const bj::value* data = node.get_object().if_contains("data");
  if (data == nullptr || !data->is_object()) return {};
  const bj::value* note = data->get_object().if_contains("note");
  if (note == nullptr || !note->is_string()) return {};
  return note->get_string();
}

void append_heading(std::string& out, std::string_view marks, const bj::value& node) {
  out += marks;
  out += node_text(node);
  out += "\n\n";
  const std::string_view note = note_of(node);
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
    for (char c : node_text(*v)) out.push_back(c == '\n' ? ' ' : c);
    out.push_back('\n');
    if (const bj::array* children = children_of(*v)) {
      for (auto it = children->rbegin(); it != children->rend(); ++it) todo.push_back({&*it, d + 1});
    }
  }
}

std::string tree_to_markdown(const bj::value& root) {
  std::string out;
  append_heading(out, "# ", root);
  const bj::array* children = children_of(root);
  if (children == nullptr) return out;
  for (const bj::value& child : *children) {
    append_heading(out, "## ", child);
    const bj::array* grandchildren = children_of(child);
    if (grandchildren == nullptr || grandchildren->empty()) continue;
    for (const bj::value& g : *grandchildren) write_outline_items(g, 0, out);
    out.push_back('\n');
  }
  return out;
}

}  // namespace bm
