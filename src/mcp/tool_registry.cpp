/*
 * Holds the one table of the eleven map tools, each entry pairing what agents read (name,
 * description, argument properties, required names) with the handler that runs. tool_catalogue
 * turns the table into the tools/list reply once, through tool_spec and property_schema, and
 * find_tool scans the same table by name for tools/call. Handlers that do not use the launcher are
 * wrapped in lambdas that drop it, so every entry shares one run signature; create_map and
 * open_map are bound directly. layout_names supplies the enum of both layout properties.
 */
#include "mcp/tool_registry.hpp"

#include "mcp/tool_handlers.hpp"

namespace bm::mcp {
namespace {

namespace bj = boost::json;

namespace h = tool_handlers;
using Reply = bm::Result<std::string>;

// What agents read to choose and call a tool, and what runs when they call it. Every text is exact; "\\n" is
// a backslash followed by "n" inside the description (an example written as one line), not a line break.
const std::vector<ToolEntry>& tool_table() {
  // A function-local static, built on first use and never moved afterwards, so the pointers
  // find_tool returns and the span tool_registry gives stay valid. Its order is the order of the
  // catalogue and of find_tool's search. Members an entry leaves out take the defaults of
  // ToolEntry and ToolProperty.
  static const std::vector<ToolEntry> tools = {
      {
          .name = "list_maps",
          .description = "브렐로마시 문서(마인드맵) 목록을 최근 수정 순으로 보여줍니다. List mind maps.",
          .properties = {},
          .required = {},
          .run = [](const bj::object&, const MapLauncher&) -> Reply { return h::list_maps(); },
      },
      {
          .name = "create_map",
          .description = "새 마인드맵을 만듭니다. "
                         "markdown 에 개요를 넣으면 구조가 한 번에 만들어집니다. "
                         "예: '# 카페 창업\\n## 시장 조사\\n- 상권 분석\\n  - 유동 인구\\n## 자금\\n- 대출'. "
                         "목록 아래의 일반 문장은 바로 위 노드의 메모가 됩니다. "
                         "Create a mind map from a markdown outline.",
          .properties =
              {
                  {.name = "title",
                   .type = "string",
                   .description = "맵 제목(중심 주제). markdown 첫 줄이 '# 제목'이면 생략 가능"},
                  {.name = "markdown",
                   .type = "string",
                   .description = "마크다운 개요. 비우면 중심 주제만 있는 맵"},
                  {.name = "layout",
                   .type = "string",
                   .choices = Choices::layouts,
                   .description = "레이아웃. 기본 mindMap(양쪽 펼침). "
                                  "logicalStructure=오른쪽 트리, organizationStructure=조직도, "
                                  "timeline=타임라인, fishbone=피쉬본"},
                  {.name = "open", .type = "boolean", .description = "앱에서 바로 열지 여부(기본 true)"},
              },
          .required = {},
          .run = h::create_map,
      },
      {
          .name = "read_map",
          .description = "맵 내용을 들여쓴 개요로 읽습니다. "
                         "각 줄 끝의 [id:...] 가 노드 ID입니다. "
                         "Read a map as an outline with node ids.",
          .properties =
              {
                  {.name = "map_id", .type = "string", .description = "list_maps 의 id"},
                  {.name = "format",
                   .type = "string",
                   .choices = Choices::read_formats,
                   .description = "outline(기본, 노드 ID 포함) | markdown | json(원본 데이터)"},
              },
          .required = {"map_id"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::read_map(args); },
      },
      {
          .name = "add_nodes",
          .description = "노드를 추가합니다. "
                         "parent_id 아래에 markdown 개요(여러 단계 가능) 또는 texts 목록을 붙입니다. "
                         "parent_id 를 비우면 중심 주제 아래에 붙습니다. "
                         "Add child nodes.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
                  {.name = "parent_id",
                   .type = "string",
                   .description = "부모 노드 ID(read_map 의 [id:...])"},
                  {.name = "markdown",
                   .type = "string",
                   .description = "추가할 개요. '- 항목\\n  - 하위' 형식"},
                  {.name = "texts",
                   .type = "array",
                   .string_items = true,
                   .description = "같은 단계로 추가할 노드 텍스트 목록"},
                  {.name = "index", .type = "integer", .description = "삽입 위치(0부터). 생략 시 맨 끝"},
              },
          .required = {"map_id"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::add_nodes(args); },
      },
      {
          .name = "update_node",
          .description = "노드의 텍스트·메모·태그·링크·우선순위·진행률을 바꿉니다. "
                         "넘긴 항목만 바뀝니다. "
                         "Update a node.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
                  {.name = "node_id", .type = "string"},
                  {.name = "text", .type = "string"},
                  {.name = "note", .type = "string", .description = "메모(긴 설명). 빈 문자열이면 메모 삭제"},
                  {.name = "tags", .type = "array", .string_items = true},
                  {.name = "hyperlink", .type = "string", .description = "URL. 빈 문자열이면 링크 삭제"},
                  {.name = "priority",
                   .type = "integer",
                   .minimum = 0,
                   .maximum = 9,
                   .description = "우선순위 아이콘 1~9, 0이면 제거"},
                  {.name = "progress",
                   .type = "integer",
                   .minimum = 0,
                   .maximum = 8,
                   .description = "진행률 아이콘 1~8(8=완료), 0이면 제거"},
              },
          .required = {"map_id", "node_id"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::update_node(args); },
      },
      {
          .name = "move_node",
          .description = "노드(하위 포함)를 다른 부모 아래로 옮깁니다. Move a node under another parent.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
                  {.name = "node_id", .type = "string"},
                  {.name = "new_parent_id", .type = "string"},
                  {.name = "index", .type = "integer"},
              },
          .required = {"map_id", "node_id", "new_parent_id"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::move_node(args); },
      },
      {
          .name = "delete_node",
          .description = "노드와 그 하위 노드를 삭제합니다(중심 주제는 삭제 불가). "
                         "앱에서 실행 취소로 되돌릴 수 있습니다. "
                         "Delete a node.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
                  {.name = "node_id", .type = "string"},
              },
          .required = {"map_id", "node_id"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::delete_node(args); },
      },
      {
          .name = "replace_map",
          .description = "맵 전체 내용을 새 마크다운 개요로 바꿉니다(제목·레이아웃·테마는 유지). "
                         "대규모 재구성에 쓰세요. "
                         "Replace the whole map content.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
                  {.name = "markdown", .type = "string"},
              },
          .required = {"map_id", "markdown"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::replace_map(args); },
      },
      {
          .name = "set_layout",
          .description = "맵 레이아웃을 바꿉니다. Change the map layout.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
                  {.name = "layout", .type = "string", .choices = Choices::layouts},
              },
          .required = {"map_id", "layout"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::set_layout(args); },
      },
      {
          .name = "search_nodes",
          .description = "모든 맵(또는 지정한 맵)에서 텍스트·메모를 검색합니다. Search nodes.",
          .properties =
              {
                  {.name = "query", .type = "string"},
                  {.name = "map_id", .type = "string", .description = "생략하면 모든 맵 검색"},
              },
          .required = {"query"},
          .run = [](const bj::object& args, const MapLauncher&) -> Reply { return h::search_nodes(args); },
      },
      {
          .name = "open_map",
          .description = "브렐로마시 앱에서 맵을 엽니다(앱이 꺼져 있으면 실행). Open the map in the app.",
          .properties =
              {
                  {.name = "map_id", .type = "string"},
              },
          .required = {"map_id"},
          .run = h::open_map,
      },
  };
  return tools;
}

// Writes "type" always, then "enum", "items", "minimum", "maximum" and "description" only as the
// entry sets them, in that order; for add_nodes' texts the result is
// {"type":"array","items":{"type":"string"},"description":...}.
bj::object property_schema(const ToolProperty& p) {
  bj::object schema;
  schema["type"] = p.type;
  switch (p.choices) {
    case Choices::none:
      break;
    // Both layout properties, of create_map and set_layout, take the shared list, so their enums
    // always hold the same ten names in the same order.
    case Choices::layouts:
      schema["enum"] = layout_names();
      break;
    case Choices::read_formats:
      schema["enum"] = bj::array{"outline", "markdown", "json"};
      break;
  }
  // In the table only texts and tags, both arrays, set this; it tells clients each element must be
  // a text.
  if (p.string_items) schema["items"] = bj::object{{"type", "string"}};
  if (p.minimum) schema["minimum"] = *p.minimum;
  if (p.maximum) schema["maximum"] = *p.maximum;
  // Properties without a description, such as move_node's node_id, get no description member at
  // all rather than an empty one.
  if (p.description != nullptr) schema["description"] = p.description;
  return schema;
}

// One tools/list entry: name, description and an inputSchema of type object whose properties keep
// the table's order, since boost::json objects keep insertion order.
bj::object tool_spec(const ToolEntry& tool) {
  bj::object properties;
  for (const ToolProperty& p : tool.properties) properties[p.name] = property_schema(p);
  bj::object input_schema;
  input_schema["type"] = "object";
  input_schema["properties"] = std::move(properties);
  // An empty required list is left out rather than sent as an empty array, so the list_maps and
  // create_map schemas have no required member.
  if (!tool.required.empty()) {
    bj::array required;
    for (const char* name : tool.required) required.emplace_back(name);
    input_schema["required"] = std::move(required);
  }
  // Every schema is closed: additionalProperties false declares that no argument outside the
  // listed properties belongs in a call.
  input_schema["additionalProperties"] = false;

  bj::object spec;
  spec["name"] = tool.name;
  spec["description"] = tool.description;
  spec["inputSchema"] = std::move(input_schema);
  return spec;
}

}  // namespace

// Built once and shared by reference. mindMap comes first, and create_map's layout description
// names it as the default; reordering here reorders the enum in both layout schemas.
const boost::json::array& layout_names() {
  static const bj::array names = {
      "mindMap",
      "logicalStructure",
      "logicalStructureLeft",
      "organizationStructure",
      "catalogOrganization",
      "timeline",
      "timeline2",
      "verticalTimeline",
      "fishbone",
      "rightFishbone",
  };
  return names;
}

// A view over the static table, valid from first use until static destruction at exit.
std::span<const ToolEntry> tool_registry() { return tool_table(); }

// Linear scan by exact, case-sensitive name; the first match wins, and null means no such tool,
// which is also the result for an empty name.
const ToolEntry* find_tool(std::string_view name) {
  for (const ToolEntry& tool : tool_table()) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

// Built on the first call and reused for every later tools/list, so the schemas are assembled only
// once; this matches the listChanged false that initialize announces, since the table cannot
// change while the program runs.
const boost::json::array& tool_catalogue() {
  static const bj::array catalogue = [] {
    bj::array tools;
    for (const ToolEntry& tool : tool_table()) tools.emplace_back(tool_spec(tool));
    return tools;
  }();
  return catalogue;
}

}  // namespace bm::mcp
