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

}  // namespace bm
