#pragma once
// Node tree to Markdown outline: the root as "# ", its children as "## ", deeper nodes as a
// nested bullet list. Notes are written for the two top levels only.
#include <boost/json.hpp>

#include <cstddef>
#include <string>

namespace bm {

std::string tree_to_markdown(const boost::json::value& root);
// The same, appended to `out`.
void append_markdown(const boost::json::value& root, std::string& out);

// Appends the node as a list item at the given depth (two spaces each), then its subtree.
void write_outline_items(const boost::json::value& node, std::size_t depth, std::string& out);

}  // namespace bm
