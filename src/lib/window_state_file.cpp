/*
 * Reads and writes the per-window geometry file as a JSON object keyed by window label. Parsing
 * keeps only entries whose four coordinates are integers within ±1,000,000, raises sizes to the
 * given minimums and treats absent or non-boolean flags as false. Writing formats the whole map
 * and replaces the file through a temporary sibling and a rename.
 */
#include "lib/window_state_file.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "lib/app_identity.hpp"
#include "platform/folders.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"

namespace bm {
namespace bj = boost::json;
namespace fs = std::filesystem;

Result<fs::path> window_state_path() {
  auto config = folders::config_home();
  if (!config) return make_error("no configuration folder");
  return *config / std::string(app::kIdentifier) / kWindowStateFile;
}

WindowStates parse_window_states(std::string_view text, int min_width, int min_height) {
  WindowStates out;
  auto parsed = json::parse(text);
  // Unreadable or non-object text yields an empty map rather than an error.
  if (!parsed || !parsed->is_object()) return out;
  for (const auto& [label, v] : parsed->get_object()) {
    if (!v.is_object()) continue;
    const bj::object& o = v.get_object();
    auto number = [&](const char* key, int& into) {
      const bj::value* n = o.if_contains(key);
      // The bounds keep the narrowing to int below from overflowing; a width of 5,000,000 drops
      // the whole entry.
      if (n == nullptr || !n->is_int64() || n->get_int64() < -1'000'000 || n->get_int64() > 1'000'000)
        return false;
      into = static_cast<int>(n->get_int64());
      return true;
    };
    auto flag = [&](const char* key) {
      const bj::value* b = o.if_contains(key);
      return b != nullptr && b->is_bool() && b->get_bool();
    };
    WindowGeometry g;
    if (!number("x", g.x) || !number("y", g.y) || !number("width", g.width) || !number("height", g.height))
      continue;
    // A window is never restored smaller than its minimum size.
    g.width = std::max(g.width, min_width);
    // With a minimum of 400, a stored width of 120 comes back as 400.
    g.height = std::max(g.height, min_height);
    g.maximized = flag("maximized");
    g.fullscreen = flag("fullscreen");
    g.decorated = flag("decorated");
    out[std::string(label)] = g;
  }
  return out;
}

std::string format_window_states(const WindowStates& states) {
  bj::object root;
  for (const auto& [label, g] : states) {
    bj::object o;
    o["x"] = g.x;
    o["y"] = g.y;
    o["width"] = g.width;
    o["height"] = g.height;
    o["maximized"] = g.maximized;
    o["fullscreen"] = g.fullscreen;
    o["decorated"] = g.decorated;
    root[label] = std::move(o);
  }
  return json::pretty(root);
}

WindowStates read_window_states(const fs::path& file, int min_width, int min_height) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unopenable file gives no states.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return parse_window_states(text.str(), min_width, min_height);
}

Status write_window_states(const fs::path& file, const WindowStates& states) {
  std::error_code ec;
  // A failure to create the folder is not reported here; the open below then fails and reports it.
  fs::create_directories(file.parent_path(), ec);
  fs::path temp = file;
  // The temporary sits beside the target, so the rename stays on one filesystem and swaps the
  // content in one step: a reader sees either the old file or the new one.
  temp += ".tmp~";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return make_error(last_os_error());
    out << format_window_states(states);
    if (!out.flush()) {
      fs::remove(temp, ec);
      return make_error(last_os_error());
    }
  }
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string error = last_os_error();
    fs::remove(temp, ec);
    return make_error(error);
  }
  return {};
}

}  // namespace bm
