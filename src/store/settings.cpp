#include "store/settings.hpp"

#include <cstdlib>
#include <system_error>

#include "platform/folders.hpp"
#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/file_io.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

// An environment variable that is set and valid UTF-8.
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || !utf8::is_valid(v)) return std::nullopt;
  return std::string(v);
}

const char* kind_name(const bj::value& v) {
  switch (v.kind()) {
    case bj::kind::null:
      return "null";
    case bj::kind::bool_:
      return "boolean";
    case bj::kind::int64:
    case bj::kind::uint64:
      return "integer";
    case bj::kind::double_:
      return "floating point";
    case bj::kind::string:
      return "string";
    case bj::kind::array:
      return "sequence";
    case bj::kind::object:
      return "map";
  }
  return "value";
}

std::string mismatch(const bj::value& v, const char* expected, std::string_view key) {
  return std::string("invalid type: ") + kind_name(v) + ", expected " + expected + " at `" +
         std::string(key) + "`";
}

Status read_text_field(const bj::object& o, std::string_view key, std::optional<std::string>& out) {
  const bj::value* v = o.if_contains(key);
  if (v == nullptr || v->is_null()) return {};
  if (!v->is_string()) return make_error(mismatch(*v, "a string", key));
  out = std::string(v->get_string());
  return {};
}

bj::value text_or_null(const std::optional<std::string>& s) { return s ? bj::value(*s) : bj::value(nullptr); }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Every key that holds a value of its type; a key that does not is left unset and marks the read.
SettingsRead settings_by_key(const bj::object& o) {
  SettingsRead r;
  for (auto [key, field] :
       {std::pair{"docsDir", &r.settings.docs_dir}, std::pair{"apiKey", &r.settings.api_key},
        std::pair{"model", &r.settings.model}, std::pair{"uiTheme", &r.settings.ui_theme},
        std::pair{"lastMap", &r.settings.last_map}}) {
    if (!read_text_field(o, key, *field)) r.damaged = true;
  }
  if (const bj::value* p = o.if_contains("pinned"); p != nullptr && !p->is_null()) {
    if (p->is_array()) {
      // The favourites that are map ids survive a stray entry of another type.
      std::vector<std::string> ids;
      for (const bj::value& e : p->get_array()) {
        if (e.is_string())
          ids.emplace_back(e.get_string());
        else
          r.damaged = true;
      }
      r.settings.pinned = std::move(ids);
    } else {
      r.damaged = true;
    }
  }
  if (const bj::value* p = o.if_contains("prefs"); p != nullptr && !p->is_null()) r.settings.prefs = *p;
  return r;
}

SettingsRead read_settings_at(const fs::path& path) {
  auto bytes = read_file(path);
  if (!bytes) {
    std::error_code ec;
    return {{}, fs::exists(path, ec)};  // missing is the normal first start; unreadable is damage
  }
  std::string_view text = *bytes;
  // Editors on some systems write a byte-order mark; what follows it is the JSON the user meant.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (!utf8::is_valid(text)) return {{}, true};
  bool repeated_key = false;
  auto v = json::parse_strict(text);
  if (!v) {
    // A key named twice: the reader keeps the last, as the page's own JSON reader would.
    v = json::parse(text);
    repeated_key = true;
  }
  if (!v || !v->is_object()) return {{}, true};
  SettingsRead r = settings_by_key(v->get_object());
  r.damaged = r.damaged || repeated_key;
  return r;
}

}  // namespace

fs::path resolve_docs_dir() {
  fs::path dir;
  if (auto env = env_text("BRELLOWMARSH_DOCS_DIR")) {
    dir = *env;
  } else if (auto s = load_settings(); s.docs_dir && !utf8::is_blank(*s.docs_dir)) {
    dir = *s.docs_dir;
  } else {
    fs::path base = ".";
    if (auto docs = folders::documents()) {
      base = *docs;
    } else if (auto home = folders::home()) {
      base = *home;
    }
    dir = base / "브렐로마시";
  }
  std::error_code ec;
  fs::create_directories(dir, ec);  // failures surface in the operations that use the folder
  return dir;
}

fs::path resolve_config_dir() {
  if (auto env = env_text("BRELLOWMARSH_CONFIG_DIR")) return fs::path(*env);
  if (auto config = folders::config_home()) return *config / "brellowmarsh";
  return fs::path(".") / "brellowmarsh";
}

fs::path settings_path() { return resolve_config_dir() / "settings.json"; }

Result<Settings> settings_from_json(const bj::value& v) {
  if (!v.is_object()) return make_error(mismatch(v, "struct Settings", "settings"));
  const bj::object& o = v.get_object();
  Settings s;
  for (auto [key, field] :
       {std::pair{"docsDir", &s.docs_dir}, std::pair{"apiKey", &s.api_key}, std::pair{"model", &s.model},
        std::pair{"uiTheme", &s.ui_theme}, std::pair{"lastMap", &s.last_map}}) {
    if (Status st = read_text_field(o, key, *field); !st) return make_error(st.error());
  }
  if (const bj::value* p = o.if_contains("pinned"); p != nullptr && !p->is_null()) {
    if (!p->is_array()) return make_error(mismatch(*p, "a sequence", "pinned"));
    std::vector<std::string> ids;
    for (const bj::value& e : p->get_array()) {
      if (!e.is_string()) return make_error(mismatch(e, "a string", "pinned"));
      ids.emplace_back(e.get_string());
    }
    s.pinned = std::move(ids);
  }
  if (const bj::value* p = o.if_contains("prefs"); p != nullptr && !p->is_null()) s.prefs = *p;
  return s;
}

bj::object settings_to_json(const Settings& s) {
  bj::object o;
  o["docsDir"] = text_or_null(s.docs_dir);
  o["apiKey"] = text_or_null(s.api_key);
  o["model"] = text_or_null(s.model);
  o["uiTheme"] = text_or_null(s.ui_theme);
  o["lastMap"] = text_or_null(s.last_map);
  if (s.pinned) {
    bj::array a;
    for (const std::string& id : *s.pinned) a.emplace_back(id);
    o["pinned"] = std::move(a);
  } else {
    o["pinned"] = nullptr;
  }
  o["prefs"] = s.prefs ? *s.prefs : bj::value(nullptr);
  return o;
}

SettingsRead read_settings() { return read_settings_at(settings_path()); }

Settings load_settings() { return read_settings().settings; }

bj::object get_settings() {
  SettingsRead r = read_settings();
  bj::object o = settings_to_json(r.settings);
  if (r.damaged) o["damaged"] = true;
  return o;
}

Status set_settings(const Settings& s) {
  // The file holds API keys: the folder is private to the user and so is the file.
  const fs::path dir = resolve_config_dir();
  if (Status st = create_folders(dir, 0700); !st) return st;
  auto text = json::pretty_checked(settings_to_json(s));
  if (!text) return make_error("저장 실패: " + text.error());
  const fs::path file = dir / "settings.json";
  // What the page could not read must not be lost by writing over it: the user's keys, favourites
  // and folders may still be in there.
  if (read_settings_at(file).damaged) {
    if (auto kept = keep_damaged(file); !kept) return make_error("저장 실패: " + kept.error());
  }
  return atomic_write(file, *text, FileMode::private_);
}

std::string docs_dir() { return utf8::lossy(resolve_docs_dir().string()); }

}  // namespace bm
