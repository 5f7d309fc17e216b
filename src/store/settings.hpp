#pragma once
// The documents and configuration folders, and settings.json. Folders are resolved anew on every
// use, so a changed environment or `docsDir` takes effect at the next operation in every process.
#include <boost/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace bm {

// Every field may be unset; unset is written as null.
struct Settings {
  std::optional<std::string> docs_dir;  // `docsDir`
  std::optional<std::string> api_key;   // `apiKey`
  std::optional<std::string> model;
  std::optional<std::string> ui_theme;  // `uiTheme`
  std::optional<std::string> last_map;  // `lastMap`
  std::optional<std::vector<std::string>> pinned;
  std::optional<boost::json::value> prefs;  // free JSON owned by the page; never null when set
};

// BRELLOWMARSH_DOCS_DIR, else a non-blank `docsDir`, else "브렐로마시" in Documents (else home,
// else "."). Created with missing parents; a failure is left to the operations that use it.
std::filesystem::path resolve_docs_dir();

// BRELLOWMARSH_CONFIG_DIR, else "brellowmarsh" in $XDG_CONFIG_HOME (else ~/.config, else ".").
// Not created here.
std::filesystem::path resolve_config_dir();

std::filesystem::path settings_path();

// The settings file as read, and whether it held anything the reading had to leave out.
struct SettingsRead {
  Settings settings;
  // The file exists but was not read whole: not JSON, not UTF-8, not an object, a key named twice,
  // or a key of the wrong type. A later write would lose what was left out, so it keeps the file.
  bool damaged = false;
};

// Reads each key on its own: a key of the wrong type is unset and the others are kept; a text
// that is not a JSON object leaves every field unset. A leading UTF-8 byte-order mark is skipped.
// A missing file gives all fields unset and is not damaged.
SettingsRead read_settings();

// read_settings().settings: what every folder resolution and the commands use.
Settings load_settings();

// The Settings form of a JSON value (missing keys unset, unknown keys dropped); the error
// describes the first mismatch. Used for what the page sends, which must fit exactly.
Result<Settings> settings_from_json(const boost::json::value& v);

// All seven keys in file order, null for each unset field.
boost::json::object settings_to_json(const Settings& s);

// Command `get_settings`: the stored settings, seven keys; an eighth, `damaged` (true), only while
// the file on disk is damaged, so the page can tell the user before anything is written over it.
boost::json::object get_settings();

// Command `set_settings`: writes all seven keys to settings.json (mode 0600, folder 0700). A
// damaged file is first kept whole beside it as `settings.json.damaged-<UTC time>` (mode 0600: it
// may hold API keys).
Status set_settings(const Settings& s);

// Command `docs_dir`: the documents folder in use, as text (invalid bytes replaced).
std::string docs_dir();

}  // namespace bm
