#pragma once
// The eleven map tools, each registered once with what agents see in `tools/list` (name,
// description, argument schema) and the handler that runs it.
#include <boost/json.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/tools.hpp"
#include "platform/result.hpp"

namespace bm::mcp {

enum class Choices { none, layouts, read_formats };

// One argument of a tool. The members are declared in the order their keys appear in the schema,
// so the registry reads like the JSON that agents receive.
struct ToolProperty {
  const char* name;
  const char* type;
  Choices choices = Choices::none;
  bool string_items = false;
  std::optional<int> minimum = std::nullopt;
  std::optional<int> maximum = std::nullopt;
  const char* description = nullptr;
};

using ToolHandler = bm::Result<std::string> (*)(const boost::json::object& args, const MapLauncher& launch);

struct ToolEntry {
  const char* name;
  const char* description;
  std::vector<ToolProperty> properties;
  std::vector<const char*> required;
  ToolHandler run;
};

// Every tool in its fixed order (list_maps first, open_map last).
std::span<const ToolEntry> tool_registry();

// The tool of that name, matched byte for byte, or null.
const ToolEntry* find_tool(std::string_view name);

// The tool descriptions for `tools/list`, built from the registry once; every call returns the
// same value.
const boost::json::array& tool_catalogue();

// The ten layout names a map may be given, in their fixed order. The `layout` schemas list them,
// and the tools accept no other layout.
const boost::json::array& layout_names();

}  // namespace bm::mcp
