#pragma once
// User templates: `templates.json` in the configuration folder, any JSON value the page sends
// (an array of template records, newest first), stored and returned whole.
#include <boost/json.hpp>

#include <filesystem>
#include <optional>

#include "platform/result.hpp"

namespace bm {

std::filesystem::path templates_path();

// The file as read, and whether it held anything the reading had to leave out.
struct TemplatesRead {
  boost::json::value templates;  // the stored value; [] when there is none
  // The file exists but is not a JSON array that could be read whole: cut short, a bad byte, not
  // JSON, not an array, or unreadable. `templates` is then the array of the template records (objects
  // with a text `id` and `name`) that are whole in it, in file order. A later write would lose the
  // rest, so it keeps the file.
  bool damaged = false;
};
TemplatesRead read_user_templates();

// Command `get_user_templates`: read_user_templates().templates.
boost::json::value get_user_templates();

// Command `set_user_templates`. A damaged file is first kept whole beside it as
// `templates.json.damaged-<UTC time>` (mode 0600), whose path is returned; otherwise nothing.
// Errors: the system's error text (folder), "저장 실패: {}".
Result<std::optional<std::filesystem::path>> set_user_templates(const boost::json::value& templates);

}  // namespace bm
