#pragma once
// Text search over a node tree: texts and notes, compared in Unicode lower case.
#include <boost/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bm::mcp {

struct SearchHit {
  std::string uid;
  std::string text;
  std::string path;  // the texts from the root down to the hit, joined with " > "
};

// The full Unicode lower-case form of a UTF-8 text.
std::string lower_case(std::string_view text);

// Appends the hits of the subtree in pre-order: nodes whose lower-cased text, or else note,
// contains `lower_query` (already lower-cased). `path` holds the texts above the node (views into
// the tree). Once `hits`
// holds `max_hits` entries, further hits are only counted. Returns the number of hits found here.
std::size_t search_subtree(const boost::json::value& node, std::string_view lower_query,
                           std::vector<std::string_view>& path, std::vector<SearchHit>& hits,
                           std::size_t max_hits = SIZE_MAX);

}  // namespace bm::mcp
