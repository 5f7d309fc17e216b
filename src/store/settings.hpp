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

// Reads the settings strictly: a wrong type anywhere or a repeated key makes the whole file
// invalid, and then every field is unset. A missing or unreadable file gives all fields unset.
Settings load_settings();

// The Settings form of a JSON value (missing keys unset, unknown keys dropped); the error
// describes the first mismatch.
Result<Settings> settings_from_json(const boost::json::value& v);

// All seven keys in file order, null for each unset field.
boost::json::object settings_to_json(const Settings& s);

// Command `get_settings`: the stored settings, seven keys.
boost::json::object get_settings();

// Command `set_settings`: writes all seven keys to settings.json (mode 0600, folder 0700).
Status set_settings(const Settings& s);

// Command `docs_dir`: the documents folder in use, as text (invalid bytes replaced).
std::string docs_dir();

}  // namespace bm
