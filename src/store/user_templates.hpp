#pragma once
// User templates: `templates.json` in the configuration folder, any JSON value the page sends
// (an array of template records, newest first), stored and returned whole.
#include <boost/json.hpp>

#include <filesystem>

#include "platform/result.hpp"

namespace bm {

std::filesystem::path templates_path();

// Command `get_user_templates`: the parsed file, or [] when it is missing, unreadable or invalid.
boost::json::value get_user_templates();

// Command `set_user_templates`. Errors: the system's error text (folder), "저장 실패: {}".
Status set_user_templates(const boost::json::value& templates);

}  // namespace bm
