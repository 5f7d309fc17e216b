#include "mcp/node_search.hpp"

#include <glib.h>

#include <memory>

#include "mcp/node_ops.hpp"
#include "model/node.hpp"

namespace bm::mcp {

namespace bj = boost::json;

std::string lower_case(std::string_view text) {
  // GLib's lower-casing covers the whole of Unicode, special cases (such as İ) included.
  std::unique_ptr<gchar, decltype(&g_free)> lower(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
  return lower ? std::string(lower.get()) : std::string(text);
}

namespace {

std::string joined_path(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& part : path) {
    if (!out.empty()) out += " > ";
    out += part;
  }
  return out;
}

bool is_hit(const bj::value& node, const std::string& text, std::string_view lower_query) {
  if (lower_case(text).find(lower_query) != std::string::npos) return true;
  const bj::object* o = node.if_object();
  const bj::value* data = o != nullptr ? o->if_contains("data") : nullptr;
  const bj::value* note =
      data != nullptr && data->is_object() ? data->get_object().if_contains("note") : nullptr;
  return note != nullptr && note->is_string() &&
         lower_case(note->get_string()).find(lower_query) != std::string::npos;
}

}  // namespace

void search_subtree(const bj::value& node, std::string_view lower_query, std::vector<std::string>& path,
                    std::vector<SearchHit>& hits) {
  // An explicit stack (deep trees must not exhaust recursion); a null entry pops the path.
  std::vector<const bj::value*> stack{&node};
  while (!stack.empty()) {
    const bj::value* n = stack.back();
    stack.pop_back();
    if (n == nullptr) {
      path.pop_back();
      continue;
    }
    std::string text = node_text(*n);
    path.push_back(text);
    if (is_hit(*n, text, lower_query)) hits.push_back({node_uid(*n), std::move(text), joined_path(path)});
    stack.push_back(nullptr);
    const bj::object* o = n->if_object();
    const bj::value* c = o != nullptr ? o->if_contains("children") : nullptr;
    if (c != nullptr && c->is_array()) {
      const bj::array& children = c->get_array();
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&*it);
    }
  }
}

}  // namespace bm::mcp
