#include "mcp/node_ops.hpp"

#include <vector>

#include "model/node.hpp"

namespace bm::mcp {

namespace bj = boost::json;

namespace {

const bj::array* children_if_any(const bj::value& node) {
  const bj::object* o = node.if_object();
  if (o == nullptr) return nullptr;
  const bj::value* c = o->if_contains("children");
  return c != nullptr ? c->if_array() : nullptr;
}

bj::array* children_if_any(bj::value& node) {
  return const_cast<bj::array*>(children_if_any(static_cast<const bj::value&>(node)));
}

std::string replace_all(std::string_view text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == from)
      out.append(to);
    else
      out.push_back(c);
  }
  return out;
}

}  // namespace

std::string node_uid(const bj::value& node) {
  const bj::object* o = node.if_object();
  const bj::value* data = o != nullptr ? o->if_contains("data") : nullptr;
  const bj::value* uid =
      data != nullptr && data->is_object() ? data->get_object().if_contains("uid") : nullptr;
  return uid != nullptr && uid->is_string() ? std::string(uid->get_string()) : std::string();
}

const bj::value* find_node_by_uid(const bj::value& node, std::string_view uid) {
  // An explicit stack: agents and imports can make trees deep enough to exhaust recursion.
  std::vector<const bj::value*> stack{&node};
  while (!stack.empty()) {
    const bj::value* n = stack.back();
    stack.pop_back();
    if (node_uid(*n) == uid) return n;
    if (const bj::array* children = children_if_any(*n)) {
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
  return nullptr;
}

}  // namespace

bj::value remove_node_by_uid(bj::value& node, std::string_view uid) {
  return remove_first_child(node, [uid](const bj::value& child) { return node_uid(child) == uid; });
}

bj::value remove_exact_node(bj::value& root, const bj::value* target) {
  return remove_first_child(root, [target](const bj::value& child) { return &child == target; });
}

bj::array& children_of(bj::value& node) {
  bj::object& o = node.as_object();
  bj::value& c = o["children"];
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
      if (v.is_string() && std::string_view(v.get_string()).starts_with(prefix)) continue;
      icons.push_back(v);
    }
  }
  if (level > 0) icons.insert(icons.begin(), bj::value(std::string(prefix) + std::to_string(level)));
  data["icon"] = std::move(icons);
}

void write_outline_with_ids(const bj::value& node, std::size_t depth, std::string& out) {
  struct Item {
    const bj::value* node;
    std::size_t depth;
  };
  std::vector<Item> stack{{&node, depth}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    out.append(2 * item.depth, ' ');
    out += "- ";
    out += replace_all(node_text(*item.node), '\n', " ");
    out += "  [id:";
    out += node_uid(*item.node);
    out += "]";
    const bj::object* o = item.node->if_object();
    const bj::value* data = o != nullptr ? o->if_contains("data") : nullptr;
    const bj::value* note =
        data != nullptr && data->is_object() ? data->get_object().if_contains("note") : nullptr;
    if (note != nullptr && note->is_string() && !note->get_string().empty()) {
      out += "  (메모: ";
      out += replace_all(note->get_string(), '\n', " / ");
      out += ")";
    }
    out += "\n";
    if (const bj::array* children = children_if_any(*item.node)) {
      for (auto it = children->rbegin(); it != children->rend(); ++it)
        stack.push_back({&*it, item.depth + 1});
    }
  }
}

std::string added_node_lines(const bj::array& nodes) {
  std::string out;
  for (const bj::value& n : nodes) {
    if (!out.empty()) out += "\n- ";
    out += node_text(n) + " [id:" + node_uid(n) + "]";
  }
  return out;
}

}  // namespace bm::mcp
