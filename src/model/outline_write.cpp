#include "model/outline_write.hpp"

#include <algorithm>
#include <vector>

namespace bm {

namespace bj = boost::json;

namespace {

const bj::array* children_of(const bj::value& node) {
  if (!node.is_object()) return nullptr;
  const bj::value* c = node.get_object().if_contains("children");
  return c != nullptr && c->is_array() ? &c->get_array() : nullptr;
}

// `data.<key>` when it is a text, else "": a view into the node, no copy.
std::string_view data_text(const bj::value& node, std::string_view key) {
  if (!node.is_object()) return {};
  const bj::value* data = node.get_object().if_contains("data");
  if (data == nullptr || !data->is_object()) return {};
  const bj::value* text = data->get_object().if_contains(key);
  if (text == nullptr || !text->is_string()) return {};
  return text->get_string();
}

std::string_view note_of(const bj::value& node) { return data_text(node, "note"); }

void append_heading(std::string& out, std::string_view marks, const bj::value& node) {
  out += marks;
  out += data_text(node, "text");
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
    const std::size_t at = out.size();
    out += data_text(*v, "text");
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '\n', ' ');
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
