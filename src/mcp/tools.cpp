/*
 * Implements the map tools and the dispatch that runs one of them by name: execute_mcp_tool finds
 * the registry entry and calls its handler with the arguments and a launcher. Each changing
 * handler follows the same order: check its required text arguments and the size the request adds,
 * take the map's lock, take the document from doc_cache, edit the tree in place, then save it back
 * through the cache under that same lock. read_map and search_nodes only read from the cache and
 * take no lock. Every reply is plain text for the agent, and every failure is returned as an
 * error.
 */
#include "mcp/tools.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "mcp/doc_cache.hpp"
#include "mcp/launch_app.hpp"
#include "mcp/node_ops.hpp"
#include "mcp/node_search.hpp"
#include "mcp/reply_buffer.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/tool_handlers.hpp"
#include "mcp/tool_limits.hpp"
#include "mcp/tool_registry.hpp"
#include "model/node.hpp"
#include "model/outline_parse.hpp"
#include "model/outline_write.hpp"
#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/document_create.hpp"
#include "store/map_list.hpp"
#include "store/map_lock.hpp"
#include "store/settings.hpp"

namespace bm::mcp {

namespace bj = boost::json;

namespace {

using Reply = bm::Result<std::string>;

// The required text arguments in the order given, or the error of the first one missing: every
// one is checked before anything is loaded.
template <std::size_t N>
bm::Result<std::array<std::string, N>> required_texts(const bj::object& args, const char* const (&keys)[N]) {
  // The array is filled in key order. With keys {"map_id", "node_id"} and node_id missing, the
  // values read so far are dropped and node_id's error is returned.
  std::array<std::string, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    auto value = required_text_arg(args, keys[i]);
    if (!value) return make_error(value.error());
    values[i] = std::move(*value);
  }
  return values;
}

std::string not_found(std::string_view uid) { return "노드를 찾을 수 없습니다: " + std::string(uid); }

// Expects the document's mindMap to be an object, since as_object throws otherwise; operator[]
// inserts a null root when the key is absent.
bj::value& root_of(bj::object& doc) { return doc["mindMap"].as_object()["root"]; }

// A byte-exact linear scan of layout_names, so case or spacing differences are rejected.
bool is_layout_name(std::string_view name) {
  for (const bj::value& v : layout_names()) {
    if (v.get_string() == name) return true;
  }
  return false;
}

// Starts at depth 0 and ignores the node count that write_outline_with_ids returns.
std::string outline_with_ids(const bj::value& root) {
  std::string out;
  write_outline_with_ids(root, 0, out);
  return out;
}

// Saves a changed document taken from the cache and gives it back to the cache as the file's
// content. Called under the map's lock.
bm::Status save(std::string_view id, bj::object&& doc, const MapLock& lock) {
  return doc_cache().save(id, std::move(doc), lock);
}

}  // namespace

namespace tool_handlers {

Reply list_maps() {
  const std::vector<MapSummary> maps = list_map_summaries();
  // With no maps, the reply names the documents folder instead of being empty.
  if (maps.empty()) return "문서가 없습니다. 문서 폴더: " + docs_dir();
  std::string out;
  for (const MapSummary& m : maps)
    out += "- id: " + m.id + " | 제목: " + m.title + " | 노드 " + std::to_string(m.node_count) + "개\n";
  return out;
}

Reply create_map(const bj::object& args, const MapLauncher& launch) {
  const std::optional<std::string> markdown = optional_text_arg(args, "markdown");
  const std::optional<std::string> title_arg = optional_text_arg(args, "title");
  // A title made only of white space trims to empty and is handled as no title.
  std::string title = title_arg ? std::string(utf8::trim(*title_arg)) : std::string();
  // The outline's topics and a root above them.
  const MapSize made = outline_size_at_most(markdown ? std::string_view(*markdown) : std::string_view()) +
                       MapSize{title.size() + kTopicBytes, 1};
  // Rejected before anything is built or written, so an oversized request creates no file.
  if (bm::Status s = check_map_size(made); !s) return make_error(s.error());
  // Blank markdown counts as none, so it neither builds a tree nor supplies a title.
  const bool has_markdown = markdown && !utf8::is_blank(*markdown);
  bj::value root;
  // With a title, it becomes the root's text. With markdown alone, the outline's root text becomes
  // the title. With neither, the default title names a bare root.
  if (!title.empty()) {
    root = has_markdown ? markdown_to_tree(*markdown, title) : new_node(title);
  } else if (has_markdown) {
    root = markdown_to_tree(*markdown, "");
    title = node_text(root);
  } else {
    title = "새 마인드맵";
    root = new_node(title);
  }
  const std::optional<std::string> layout = optional_text_arg(args, "layout");
  bj::object doc =
      new_doc(title, std::move(root),
              layout && is_layout_name(*layout) ? std::optional<std::string_view>(*layout) : std::nullopt);
  auto id = create_doc(title, doc);
  if (!id) return make_error(id.error());

  std::string suffix;
  const bj::value* open = args.if_contains("open");
  // Only an explicit false skips the launch; an absent or non-boolean "open" still opens the map.
  if (!(open != nullptr && open->is_bool() && !open->get_bool())) {
    // The map is made either way; the agent is told when it did not open.
    const bm::Status launched = launch(*id);
    suffix = launched ? ", 앱에서 열었습니다." : ", 앱에서 열지 못했습니다: " + launched.error();
  }
  // The count and outline come from the local doc, the same object handed to create_doc.
  const bj::value& saved_root = root_of(doc);
  return "맵을 만들었습니다. map_id: " + *id + "\n노드 " + std::to_string(count_nodes(saved_root)) + "개" +
         suffix + "\n\n" + outline_with_ids(saved_root);
}

Reply read_map(const bj::object& args) {
  auto required = required_texts(args, {"map_id"});
  if (!required) return make_error(required.error());
  const auto& [map_id] = *required;
  // Reads without a lock; the reply reflects whatever the cache holds at that moment.
  auto doc = doc_cache().read(map_id);
  if (!doc) return make_error(doc.error());
  // Any format other than "json" or "markdown" falls through to the outline reply.
  const std::string format = optional_text_arg(args, "format").value_or("outline");
  const bj::object& map = (*doc)->at("mindMap").as_object();
  std::string reply = take_reply_buffer();
  if (format == "json") {
    json::append_pretty(map, reply);
    return reply;
  }
  const bj::value& root = map.at("root");
  if (format == "markdown") {
    append_markdown(root, reply);
    return reply;
  }
  const bj::value* title = (*doc)->if_contains("title");
  const bj::value* layout = map.if_contains("layout");
  reply += "제목: ";
  // A missing or non-string title falls back to the map id.
  reply += title != nullptr && title->is_string() ? std::string_view(title->get_string()) : map_id;
  reply += " | 레이아웃: ";
  reply += layout != nullptr && layout->is_string() ? std::string_view(layout->get_string()) : "";
  reply += " | 노드 개\n";
  // The node count comes before the outline but is counted while writing it: one walk of the tree
  // instead of two.
  const std::size_t count_at = reply.size() - std::string_view("개\n").size();
  const std::size_t count = write_outline_with_ids(root, 0, reply);
  reply.insert(count_at, std::to_string(count));
  return reply;
}

Reply add_nodes(const bj::object& args) {
  auto required = required_texts(args, {"map_id"});
  if (!required) return make_error(required.error());
  const auto& [map_id] = *required;
  const std::optional<std::string> markdown = optional_text_arg(args, "markdown");
  const bj::value* texts = args.if_contains("texts");
  // This first check uses only the request, so oversized input is refused before the lock is
  // taken.
  const MapSize adding = outline_size_at_most(markdown ? std::string_view(*markdown) : std::string_view()) +
                         texts_size_at_most(texts);
  if (bm::Status s = check_map_size(adding); !s) return make_error(s.error());
  // Held until the save: a change made by another process meanwhile would be lost.
  const MapLock lock = lock_map(map_id);
  auto doc = doc_cache().take(map_id, lock);
  if (!doc) return make_error(doc.error());
  // The second check adds the file's current bytes and node count, which are known only after the
  // take.
  if (bm::Status s = check_map_size(MapSize{map_file_bytes(map_id), count_nodes(root_of(*doc))} + adding); !s)
    return make_error(s.error());

  bj::array added;
  // Outline topics come first, then the plain texts. Blank texts are skipped and the rest are
  // trimmed.
  if (markdown && !utf8::is_blank(*markdown)) {
    for (bj::value& n : parse_outline(*markdown)) added.push_back(std::move(n));
  }
  if (texts != nullptr && texts->is_array()) {
    for (const bj::value& t : texts->get_array()) {
      if (t.is_string() && !utf8::is_blank(t.get_string()))
        added.push_back(new_node(utf8::trim(t.get_string())));
    }
  }
  // An empty result is an error here, so nothing is saved.
  if (added.empty()) return make_error("추가할 내용이 없습니다. markdown 또는 texts 를 넘겨 주세요.");

  bj::value& root = root_of(*doc);
  const std::optional<std::string> parent_arg = optional_text_arg(args, "parent_id");
  // A missing or empty parent_id attaches the new nodes to the root.
  const std::string parent_id = parent_arg && !parent_arg->empty() ? *parent_arg : node_uid(root);
  bj::value* parent = find_node_by_uid_mut(root, parent_id);
  if (parent == nullptr) return make_error(not_found(parent_id));

  // Count and lines are taken before the insert, because the insert moves the nodes out of added.
  std::size_t count = 0;
  for (const bj::value& n : added) count += count_nodes(n);
  const std::string lines = added_node_lines(added);
  bj::array& children = children_of(*parent);
  const std::size_t at = insert_position(args, "index", children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
  // save consumes the document, so the reply is built only from values computed earlier.
  if (bm::Status s = save(map_id, std::move(*doc), lock); !s) return make_error(s.error());
  return "노드 " + std::to_string(count) + "개를 추가했습니다:\n- " + lines;
}

Reply update_node(const bj::object& args) {
  auto required = required_texts(args, {"map_id", "node_id"});
  if (!required) return make_error(required.error());
  const auto& [map_id, node_id] = *required;
  // The texts the node is given, and those they replace.
  const bj::value* text_arg = args.if_contains("text");
  const bj::value* note_arg = args.if_contains("note");
  const bj::value* tags_arg = args.if_contains("tags");
  const bj::value* link_arg = args.if_contains("hyperlink");
  // Only string values count as given; for tags, only an array counts.
  const auto given = [](const bj::value* v) { return v != nullptr && v->is_string(); };
  const bool gives_tags = tags_arg != nullptr && tags_arg->is_array();
  const std::size_t giving =
      (given(text_arg) ? text_bytes(text_arg) : 0) + (given(note_arg) ? text_bytes(note_arg) : 0) +
      (given(link_arg) ? text_bytes(link_arg) : 0) + (gives_tags ? text_bytes(tags_arg) : 0);
  // The first check covers just the new bytes. The second, below, estimates the whole file after
  // the edit.
  if (bm::Status s = check_map_size(MapSize{giving, 0}); !s) return make_error(s.error());
  const MapLock lock = lock_map(map_id);
  auto doc = doc_cache().take(map_id, lock);
  if (!doc) return make_error(doc.error());
  bj::value* node = find_node_by_uid_mut(root_of(*doc), node_id);
  if (node == nullptr) return make_error(not_found(node_id));
  bj::value& data_value = node->as_object()["data"];
  if (!data_value.is_object()) data_value = bj::object();
  bj::object& data = data_value.get_object();
  {
    const auto held = [&](std::initializer_list<std::string_view> keys) {
      std::size_t bytes = 0;
      for (std::string_view key : keys) bytes += text_bytes(data.if_contains(key));
      return bytes;
    };
    // Estimate: before minus the bytes that will be replaced, plus giving. For example, a
    // 1000-byte file whose 40-byte text becomes 100 bytes is checked as 1060.
    const std::size_t before = map_file_bytes(map_id);
    std::size_t freed = 0;
    // richText counts as freed too, because setting text erases it below.
    if (given(text_arg)) freed += held({"text", "richText"});
    if (given(note_arg)) freed += held({"note"});
    // An empty link takes its title with it.
    if (given(link_arg))
      freed += held({"hyperlink"}) + (link_arg->get_string().empty() ? held({"hyperlinkTitle"}) : 0);
    if (gives_tags) freed += held({"tag"});
    // Clamping keeps before - freed from wrapping around when the stored values outweigh the file
    // size.
    freed = std::min(freed, before);
    if (bm::Status s = check_map_size(MapSize{before - freed + giving, 0}); !s) return make_error(s.error());
  }

  if (auto text = optional_text_arg(args, "text")) {
    data["text"] = *text;
    data.erase("richText");
  }
  if (auto note = optional_text_arg(args, "note")) {
    // An empty note removes the key instead of storing an empty string.
    if (note->empty())
      data.erase("note");
    else
      data["note"] = *note;
  }
  if (const bj::value* tags = args.if_contains("tags"); tags != nullptr && tags->is_array())
    data["tag"] = text_items(tags->get_array());
  if (auto link = optional_text_arg(args, "hyperlink")) {
    if (link->empty()) {
      data.erase("hyperlink");
      data.erase("hyperlinkTitle");
    } else {
      data["hyperlink"] = *link;
    }
  }
  // The level limits are 9 for priority and 8 for progress; set_icon_level writes the level under
  // the given icon prefix.
  if (auto level = clamped_level(args, "priority", 9)) set_icon_level(data, "priority_", *level);
  if (auto level = clamped_level(args, "progress", 8)) set_icon_level(data, "progress_", *level);

  if (bm::Status s = save(map_id, std::move(*doc), lock); !s) return make_error(s.error());
  return "노드를 수정했습니다: " + node_id;
}

Reply move_node(const bj::object& args) {
  auto required = required_texts(args, {"map_id", "node_id", "new_parent_id"});
  if (!required) return make_error(required.error());
  const auto& [map_id, node_id, new_parent_id] = *required;
  const MapLock lock = lock_map(map_id);
  auto doc = doc_cache().take(map_id, lock);
  if (!doc) return make_error(doc.error());
  bj::value& root = root_of(*doc);
  // The root has no parent to move from, so it is refused first.
  if (node_id == node_uid(root)) return make_error("중심 주제는 옮길 수 없습니다.");
  const bj::value* node = find_node_by_uid(root, node_id);
  if (node == nullptr) return make_error(not_found(node_id));
  // The search covers the node itself and its subtree, so a move under itself or a descendant
  // fails before anything changes.
  if (find_node_by_uid(*node, new_parent_id) != nullptr)
    return make_error("노드를 자기 자신이나 하위 노드 아래로 옮길 수 없습니다.");
  if (find_node_by_uid(root, new_parent_id) == nullptr) return make_error(not_found(new_parent_id));

  // The node checked above is the one taken out, also when another node shares its uid (taking
  // the first match by uid again could pick that other node, and with it the new parent).
  bj::value moved = remove_exact_node(root, node);
  if (moved.is_null()) return make_error(not_found(node_id));
  // The parent is looked up again after the removal, because erasing from a children array shifts
  // its elements and stales earlier pointers into it.
  bj::value* parent = find_node_by_uid_mut(root, new_parent_id);
  if (parent == nullptr) return make_error(not_found(new_parent_id));
  bj::array& children = children_of(*parent);
  const std::size_t at = insert_position(args, "index", children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  if (bm::Status s = save(map_id, std::move(*doc), lock); !s) return make_error(s.error());
  return std::string("노드를 옮겼습니다.");
}

Reply delete_node(const bj::object& args) {
  auto required = required_texts(args, {"map_id", "node_id"});
  if (!required) return make_error(required.error());
  const auto& [map_id, node_id] = *required;
  const MapLock lock = lock_map(map_id);
  auto doc = doc_cache().take(map_id, lock);
  if (!doc) return make_error(doc.error());
  bj::value& root = root_of(*doc);
  // The root cannot be deleted, because the map must keep one root.
  if (node_id == node_uid(root)) return make_error("중심 주제는 삭제할 수 없습니다.");
  const bj::value removed = remove_node_by_uid(root, node_id);
  if (removed.is_null()) return make_error(not_found(node_id));
  if (bm::Status s = save(map_id, std::move(*doc), lock); !s) return make_error(s.error());
  // Subtracting one leaves out the removed node itself, so this counts only its descendants.
  return "'" + node_text(removed) + "' 와 하위 노드 " + std::to_string(count_nodes(removed) - 1) +
         "개를 삭제했습니다.";
}

Reply replace_map(const bj::object& args) {
  auto required = required_texts(args, {"map_id", "markdown"});
  if (!required) return make_error(required.error());
  const auto& [map_id, markdown] = *required;
  // The map becomes the outline's topics under one root.
  if (bm::Status s = check_map_size(outline_size_at_most(markdown) + MapSize{kTopicBytes, 1}); !s)
    return make_error(s.error());
  const MapLock lock = lock_map(map_id);
  auto doc = doc_cache().take(map_id, lock);
  if (!doc) return make_error(doc.error());
  // A missing or non-string stored title falls back to the map id as the new root's text.
  const bj::value* stored_title = doc->if_contains("title");
  const std::string title =
      stored_title != nullptr && stored_title->is_string() ? std::string(stored_title->get_string()) : map_id;
  bj::value& root = root_of(*doc);
  // The whole tree is replaced, so no old node uid survives.
  root = markdown_to_tree(markdown, title);
  // The outline is written before save, which moves the document away.
  std::string reply = "맵 내용을 바꿨습니다.\n" + outline_with_ids(root);
  if (bm::Status s = save(map_id, std::move(*doc), lock); !s) return make_error(s.error());
  return reply;
}

Reply set_layout(const bj::object& args) {
  auto required = required_texts(args, {"map_id", "layout"});
  if (!required) return make_error(required.error());
  const auto& [map_id, layout] = *required;
  // Checked before locking, so an unsupported name never touches the file.
  if (!is_layout_name(layout)) return make_error("지원하지 않는 레이아웃입니다: " + layout);
  const MapLock lock = lock_map(map_id);
  auto doc = doc_cache().take(map_id, lock);
  if (!doc) return make_error(doc.error());
  (*doc)["mindMap"].as_object()["layout"] = layout;
  if (bm::Status s = save(map_id, std::move(*doc), lock); !s) return make_error(s.error());
  return "레이아웃을 " + layout + " 로 바꿨습니다.";
}

// Lines written per map; the total still counts every hit.
constexpr std::size_t kHitsShownPerMap = 50;

Reply search_nodes(const bj::object& args) {
  auto required = required_texts(args, {"query"});
  if (!required) return make_error(required.error());
  const auto& [query] = *required;
  std::vector<std::string> ids;
  // An empty map_id counts as absent and searches every listed map.
  if (auto one = optional_text_arg(args, "map_id"); one && !one->empty()) {
    ids.push_back(*one);
  } else {
    for (MapSummary& m : list_map_summaries()) ids.push_back(std::move(m.id));
  }
  // The query is lowered once here instead of once per node.
  const std::string lower_query = lower_case(query);
  std::size_t total = 0;
  std::string lines;
  for (const std::string& id : ids) {
    auto doc = doc_cache().read(id);
    // Maps that fail to load are skipped without affecting the others or the total.
    if (!doc) continue;
    // A fresh path and hit list for each map keep each cap of kHitsShownPerMap per map.
    std::vector<std::string_view> path;
    std::vector<SearchHit> hits;
    total += search_subtree((*doc)->at("mindMap").as_object().at("root"), lower_query, path, hits,
                            kHitsShownPerMap);
    for (std::size_t i = 0; i < hits.size(); ++i)
      lines += "- map_id: " + id + " | " + hits[i].path + " [id:" + hits[i].uid + "]\n";
  }
  if (total == 0) return "'" + query + "' 검색 결과가 없습니다.";
  return std::to_string(total) + "건\n" + lines;
}

Reply open_map(const bj::object& args, const MapLauncher& launch) {
  auto required = required_texts(args, {"map_id"});
  if (!required) return make_error(required.error());
  const auto& [map_id] = *required;
  // doc_path can reject the id before any file is checked.
  auto path = doc_path(map_id);
  if (!path) return make_error(path.error());
  // Only a file is a document: a folder of that name would start an editor that cannot load it.
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return make_error("문서를 찾을 수 없습니다: " + map_id);
  if (bm::Status s = launch(map_id); !s) return make_error(s.error());
  return "앱에서 '" + map_id + "' 를 열었습니다.";
}

}  // namespace tool_handlers

bm::Result<std::string> execute_mcp_tool(std::string_view name, const bj::object& args) {
  // The server's default launcher; tests call the three-argument form with their own launcher.
  return execute_mcp_tool(name, args, launch_app_with_map);
}

bm::Result<std::string> execute_mcp_tool(std::string_view name, const bj::object& args,
                                         const MapLauncher& launch) {
  // Names match byte for byte, so an unknown or differently cased name gets the error below.
  if (const ToolEntry* tool = find_tool(name)) return tool->run(args, launch);
  return bm::make_error("알 수 없는 도구: " + std::string(name));
}

}  // namespace bm::mcp
