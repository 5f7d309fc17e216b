/*
 * Tree helpers over JSON map nodes: finding and removing nodes by their data uid, reaching
 * children, rewriting icon levels and rendering an indented outline. Every walk uses an explicit
 * stack and pushes children in reverse so they pop in document order, which gives a preorder
 * traversal with no recursion depth. The mutable variants cast away const from the model's
 * read-only node accessors.
 */
#include "mcp/node_ops.hpp"

#include <vector>

#include "model/node.hpp"

namespace bm::mcp {

namespace bj = boost::json;

namespace {

// The const accessor is reused here; the node passed in is non-const, so writes through the result
// reach the caller's tree.
bj::array* children_if_any(bj::value& node) { return const_cast<bj::array*>(node_children(node)); }

// Appends the text with every `from` replaced, a run of plain bytes at a time.
void append_replacing(std::string& out, std::string_view text, char from, std::string_view to) {
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(from, at);
    // On the last run `next` is npos, and substr clamps the length to the rest of the text.
    out.append(text.substr(at, next - at));
    if (next == std::string_view::npos) return;
    out.append(to);
    at = next + 1;
  }
}

}  // namespace

std::string node_uid(const bj::value& node) { return std::string(node_data_text(node, "uid")); }

const bj::value* find_node_by_uid(const bj::value& node, std::string_view uid) {
  // An explicit stack: agents and imports can make trees deep enough to exhaust recursion.
  std::vector<const bj::value*> stack{&node};
  while (!stack.empty()) {
    const bj::value* n = stack.back();
    stack.pop_back();
    // The first match in preorder wins, so with duplicate uids the earliest in document order is
    // returned.
    if (node_data_text(*n, "uid") == uid) return n;
    if (const bj::array* children = node_children(*n)) {
      for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back(&*it);
    }
  }
  return nullptr;
}

bj::value* find_node_by_uid_mut(bj::value& node, std::string_view uid) {
  return const_cast<bj::value*>(find_node_by_uid(static_cast<const bj::value&>(node), uid));
}

namespace {

// Removes and returns the first child (each level's direct children first, then inside each child
// in order) that `matches`; the starting node itself is never removed. An explicit stack keeps
// deep trees from exhausting recursion.
template <typename Match>
bj::value remove_first_child(bj::value& node, Match matches) {
  std::vector<bj::value*> stack{&node};
  while (!stack.empty()) {
    bj::value* n = stack.back();
    stack.pop_back();
    bj::array* children = children_if_any(*n);
    if (children == nullptr) continue;
    for (std::size_t i = 0; i < children->size(); ++i) {
      if (matches((*children)[i])) {
        bj::value removed = std::move((*children)[i]);
        children->erase(children->begin() + static_cast<std::ptrdiff_t>(i));
        return removed;
      }
    }
    for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back(&*it);
  }
  // When nothing matched, the result is a null JSON value.
  return nullptr;
}

}  // namespace

bj::value remove_node_by_uid(bj::value& node, std::string_view uid) {
  return remove_first_child(node,
                            [uid](const bj::value& child) { return node_data_text(child, "uid") == uid; });
}

// Matches by address, so `target` must point into root's tree; an equal copy of the node never
// matches.
bj::value remove_exact_node(bj::value& root, const bj::value* target) {
  return remove_first_child(root, [target](const bj::value& child) { return &child == target; });
}

bj::array& children_of(bj::value& node) {
  bj::object& o = node.as_object();
  bj::value& c = o["children"];
  // A missing or non-array children field becomes an empty array, so the node gains one. as_object
  // throws when the node is not an object.
  if (!c.is_array()) c = bj::array();
  return c.get_array();
}

bj::array text_items(const bj::array& items) {
  bj::array out;
  for (const bj::value& v : items) {
    if (v.is_string()) out.push_back(v);
  }
  return out;
}

void set_icon_level(bj::object& data, std::string_view prefix, std::int64_t level) {
  bj::array icons;
  if (const bj::value* old = data.if_contains("icon"); old != nullptr && old->is_array()) {
    for (const bj::value& v : old->get_array()) {
      // Every icon with the prefix is removed, then one new icon goes to the front. With prefix
      // "p-" and level 2, ["p-1","star"] gives ["p-2","star"]; level 0 only removes.
      if (v.is_string() && std::string_view(v.get_string()).starts_with(prefix)) continue;
      icons.push_back(v);
    }
  }
  if (level > 0) icons.insert(icons.begin(), bj::value(std::string(prefix) + std::to_string(level)));
  data["icon"] = std::move(icons);
}

std::size_t write_outline_with_ids(const bj::value& node, std::size_t depth, std::string& out) {
  struct Item {
    const bj::value* node;
    std::size_t depth;
  };
  std::vector<Item> stack{{&node, depth}};
  std::size_t lines = 0;
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    ++lines;
    // Each line is two spaces per depth, then the text with newlines flattened, then its uid, then
    // any note with newlines shown as " / ".
    out.append(2 * item.depth, ' ');
    out += "- ";
    append_replacing(out, node_data_text(*item.node, "text"), '\n', " ");
    out += "  [id:";
    out += node_data_text(*item.node, "uid");
    out += "]";
    if (const std::string_view note = node_data_text(*item.node, "note"); !note.empty()) {
      out += "  (메모: ";
      append_replacing(out, note, '\n', " / ");
      out += ")";
    }
    out += "\n";
    if (const bj::array* children = node_children(*item.node)) {
      for (auto it = children->rbegin(); it != children->rend(); ++it)
        stack.push_back({&*it, item.depth + 1});
    }
  }
  // One line per node written, the starting node included.
  return lines;
}

std::string added_node_lines(const bj::array& nodes) {
  std::string out;
  for (const bj::value& n : nodes) {
    // Items are joined by a newline and a dash; the first item gets no leading dash, which is left
    // to the caller.
    if (!out.empty()) out += "\n- ";
    out += node_text(n) + " [id:" + node_uid(n) + "]";
  }
  return out;
}

}  // namespace bm::mcp
