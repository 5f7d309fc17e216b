#pragma once
// The node tree as the back end sees it: plain JSON objects edited in place, so that every key
// the editor writes into a node survives a round trip through the back end.
#include <boost/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace bm {

// A new node id: twelve lowercase hex digits taken from a fresh random (version 4) UUID.
std::string new_uid();

// {"data": {"text": text, "uid": new_uid()}, "children": []}.
boost::json::value new_node(std::string_view text);

// Repairs any JSON value into a valid node tree in place: non-objects become empty nodes, a
// missing or wrong `data`, `uid`, `text` or `children` is replaced or appended. Other keys stay.
void normalize_node(boost::json::value& node);

// Number of nodes in the subtree (1 for anything that has no non-empty `children` array).
std::size_t count_nodes(const boost::json::value& node);

// `data.text` when it is a text, otherwise "".
std::string node_text(const boost::json::value& node);

// The member of an object with the key, or null. Node objects hold a handful of keys, and a straight
// scan with the key's length known here beats Boost's lookup, which calls `memcmp` for every key;
// walks over 100,000 nodes do several lookups per node.
inline const boost::json::value* find_member(const boost::json::object& object, std::string_view key) {
  if (object.size() > 16) return object.if_contains(key);
  for (const boost::json::key_value_pair& kv : object) {
    const boost::json::string_view k = kv.key();
    if (k.size() == key.size() && std::string_view(k.data(), k.size()) == key) return &kv.value();
  }
  return nullptr;
}

// `data.<key>` when it is a text, otherwise "": a view into the node, no copy.
inline std::string_view node_data_text(const boost::json::value& node, std::string_view key) {
  const boost::json::object* o = node.if_object();
  const boost::json::value* data = o != nullptr ? find_member(*o, "data") : nullptr;
  const boost::json::object* d = data != nullptr ? data->if_object() : nullptr;
  const boost::json::value* text = d != nullptr ? find_member(*d, key) : nullptr;
  return text != nullptr && text->is_string() ? std::string_view(text->get_string()) : std::string_view();
}

// The node's `children` when it is an array, otherwise null.
inline const boost::json::array* node_children(const boost::json::value& node) {
  const boost::json::object* o = node.if_object();
  const boost::json::value* c = o != nullptr ? find_member(*o, "children") : nullptr;
  return c != nullptr ? c->if_array() : nullptr;
}

}  // namespace bm
