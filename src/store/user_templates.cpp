#include "store/user_templates.hpp"

#include <system_error>

#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"

namespace bm {

namespace bj = boost::json;
namespace fs = std::filesystem;

namespace {

bool is_template_record(const bj::value& v) {
  const bj::object* o = v.if_object();
  if (o == nullptr) return false;
  const bj::value* id = o->if_contains("id");
  const bj::value* name = o->if_contains("name");
  return id != nullptr && id->is_string() && name != nullptr && name->is_string();
}

// The records in a JSON value that is not the expected array: the value itself, or those found
// among its members, at any depth.
void collect_records(const bj::value& v, bj::array& out) {
  if (is_template_record(v)) {
    out.push_back(v);
  } else if (const bj::object* o = v.if_object()) {
    for (const auto& member : *o) collect_records(member.value(), out);
  } else if (const bj::array* a = v.if_array()) {
    for (const bj::value& e : *a) collect_records(e, out);
  }
}

// The records that are whole in a text that is not JSON: every object that reads to its end from
// an opening brace. A record cut short or holding a bad byte is passed over, and the reading goes on
// inside it, where the next whole record may begin.
bj::array records_in_text(std::string_view text) {
  bj::array out;
  for (std::size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
    auto read = json::parse_leading(text.substr(i));
    if (!read || !is_template_record(read->value)) continue;
    out.push_back(std::move(read->value));
    i += read->used - 1;
  }
  return out;
}

}  // namespace

fs::path templates_path() { return resolve_config_dir() / "templates.json"; }

TemplatesRead read_user_templates() {
  const fs::path path = templates_path();
  auto text = read_file(path);
  if (!text) {
    std::error_code ec;
    return {bj::array(), fs::exists(path, ec)};  // missing: no templates yet; unreadable: damage
  }
  if (utf8::is_valid(*text)) {
    if (auto v = json::parse(*text)) {
      if (v->is_array()) return {std::move(v).value(), false};
      bj::array records;
      collect_records(*v, records);
      return {std::move(records), true};
    }
  }
  return {records_in_text(*text), true};
}

bj::value get_user_templates() { return read_user_templates().templates; }

Result<std::optional<fs::path>> set_user_templates(const bj::value& templates) {
  // The configuration folder also holds the settings with their keys: private to the user.
  if (Status s = create_folders(resolve_config_dir(), 0700); !s) return make_error(s.error());
  auto text = json::pretty_checked(templates);
  if (!text) return make_error("저장 실패: " + text.error());
  const fs::path file = templates_path();
  // The page wrote back what it could read; the rest of a damaged file must not be lost with it.
  std::optional<fs::path> kept;
  if (read_user_templates().damaged) {
    auto second = keep_damaged(file);
    if (!second) return make_error("저장 실패: " + second.error());
    kept = std::move(*second);
  }
  if (Status s = atomic_write(file, *text); !s) return make_error(s.error());
  return kept;
}

}  // namespace bm
