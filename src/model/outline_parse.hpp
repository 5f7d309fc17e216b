#pragma once
// Markdown outline to node tree: headings, list items and notes, line by line. No input is an
// error; every line makes a node, adds to a note, changes the heading context or is dropped.
#include <boost/json.hpp>

#include <string>
#include <string_view>

namespace bm {

// The top-level nodes of the outline, each with its subtree (possibly none).
boost::json::array parse_outline(std::string_view text);

// One root: the single top-level node when the title is empty or equals its text, else a node
// named after the title (or "중심 주제") holding every top-level node.
boost::json::value markdown_to_tree(std::string_view markdown, std::string_view title);

// A node text without task boxes, bold/underline markers and backquotes, trimmed.
std::string clean_outline_text(std::string_view text);

}  // namespace bm
