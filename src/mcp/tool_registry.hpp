#pragma once
// The eleven map tools as agents see them in `tools/list`: name, description and argument schema.
#include <boost/json.hpp>

namespace bm::mcp {

// The tool descriptions in their fixed order (list_maps first, open_map last). Built once; every
// call returns the same value.
const boost::json::array& tool_catalogue();

// The ten layout names a map may be given, in their fixed order. The `layout` schemas list them,
// and the tools accept no other layout.
const boost::json::array& layout_names();

}  // namespace bm::mcp
