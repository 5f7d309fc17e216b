#pragma once
// What the map tools do to a node tree: look nodes up by uid, take them out, set icon levels and
// write the outline with ids that agents read node ids from.
#include <boost/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace bm::mcp {

// `data.uid` when it is a text, otherwise "".
std::string node_uid(const boost::json::value& node);

// Depth-first pre-order (the node itself first), byte-exact uids, the first match wins. A
// `children` member that is not an array counts as no children.
const boost::json::value* find_node_by_uid(const boost::json::value& node, std::string_view uid);
boost::json::value* find_node_by_uid_mut(boost::json::value& node, std::string_view uid);

// Takes out and returns the first direct child with the uid, else searches inside each child in
// order. The starting node itself is never removed. Null when nothing matched.
boost::json::value remove_node_by_uid(boost::json::value& node, std::string_view uid);

// Takes out exactly the given node (compared by address) from below `root`; null when it is not
// below it. Used where a node was first looked up and checked, so that the node checked is the one
// removed even when another node carries the same uid.
boost::json::value remove_exact_node(boost::json::value& root, const boost::json::value* target);

// The node's children array, created (or replacing a non-array) when needed.
boost::json::array& children_of(boost::json::value& node);

// The elements that are texts, in order, untrimmed, blank ones included.
boost::json::array text_items(const boost::json::array& items);

// Replaces every icon entry of the prefix ("priority_", "progress_") by prefix + level at the
// front (none for level 0). `data.icon` is always written back as an array.
void set_icon_level(boost::json::object& data, std::string_view prefix, std::int64_t level);

// Appends one line per node of the subtree, pre-order: two spaces per depth, "- ", the text on one
// line, "  [id:uid]", and "  (메모: note)" when the node has a note. Returns the number of lines,
// which is the subtree's `count_nodes`.
std::size_t write_outline_with_ids(const boost::json::value& node, std::size_t depth, std::string& out);

// "text [id:uid]" for each node, joined by "\n- ".
std::string added_node_lines(const boost::json::array& nodes);

}  // namespace bm::mcp
