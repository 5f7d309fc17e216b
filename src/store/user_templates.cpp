#include "store/user_templates.hpp"

#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"

namespace bm {

namespace bj = boost::json;

std::filesystem::path templates_path() { return resolve_config_dir() / "templates.json"; }

bj::value get_user_templates() {
  auto text = read_file(templates_path());
  if (!text || !utf8::is_valid(*text)) return bj::array();
  auto v = json::parse(*text);
  if (!v) return bj::array();
  return std::move(v).value();
}

Status set_user_templates(const bj::value& templates) {
  // The configuration folder also holds the settings with their keys: private to the user.
  if (Status s = create_folders(resolve_config_dir(), 0700); !s) return s;
  auto text = json::pretty_checked(templates);
  if (!text) return make_error("저장 실패: " + text.error());
  return atomic_write(templates_path(), *text);
}

}  // namespace bm
