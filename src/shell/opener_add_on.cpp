#include <gio/gio.h>

#include <filesystem>
#include <thread>

#include "lib/page_policy.hpp"
#include "platform/exit_signals.hpp"
#include "shell/add_ons.hpp"
#include "shell/glib_util.hpp"
#include "store/document.hpp"
#include "store/settings.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

Status launch_uri(const std::string& uri) {
  GError* error = nullptr;
  // The program started must not keep the editor's held signals: it ends with the session.
  const ExitSignalsReleased released;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  std::string text = error ? error->message : "cannot open " + uri;
  g_clear_error(&error);
  return make_error(text);
}

std::string file_uri(const std::string& path) {
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? std::string(uri.get()) : std::string();
}

// Asks the desktop's file manager to show the file selected in its folder; opens the folder when
// no file manager answers on the session bus.
Status reveal(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.is_absolute()) return make_error("not an absolute path: " + path);
  const std::string uri = file_uri(path);
  if (uri.empty()) return make_error("not a file path: " + path);
  GError* error = nullptr;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
    const gchar* uris[] = {uri.c_str(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
        &error);
    g_object_unref(bus);
    if (reply != nullptr) {
      g_variant_unref(reply);
      return {};
    }
  }
  g_clear_error(&error);
  return launch_uri(file_uri(p.parent_path().string()));
}

std::string text_of(const bj::value& args, std::string_view key) {
  const bj::value* v = args.is_object() ? args.get_object().if_contains(key) : nullptr;
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// The documents folder in effect, or one map's file in it: the shell resolves the path itself, so
// the page never hands it one.
Status open_docs_folder() {
  const std::filesystem::path folder = resolve_docs_dir();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string uri = file_uri(folder.string());
  if (uri.empty()) return make_error("not a file path: " + folder.string());
  return launch_uri(uri);
}

Status reveal_map(const std::string& id) {
  auto path = doc_path(id);
  if (!path) return make_error(path.error());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return make_error("문서를 찾을 수 없습니다: " + id);
  return reveal(path->string());
}

Result<bj::value> reply_of(const Status& s) {
  return s ? Result<bj::value>(bj::value(nullptr)) : Result<bj::value>(make_error(s.error()));
}

class OpenerAddOn final : public AddOn {
 public:
  bool handle_page_request(Shell&, PageRequest& request) override {
    if (request.kind != "opener") return false;
    if (request.op == "open_url") {
      const std::string url = text_of(request.args, "url");
      // Only these address kinds; a local path is never opened with its program.
      if (!is_openable_uri(url)) {
        request.respond(make_error("not allowed to open " + url));
        return true;
      }
      request.respond(reply_of(launch_uri(url)));
      return true;
    }
    // The bus call may wait for a file manager to start: not on the window's thread.
    if (request.op == "reveal_item") {
      std::thread([path = text_of(request.args, "path"), respond = request.respond] {
        respond(reply_of(reveal(path)));
      }).detach();
      return true;
    }
    if (request.op == "reveal_map") {
      std::thread([id = text_of(request.args, "id"), respond = request.respond] {
        respond(reply_of(reveal_map(id)));
      }).detach();
      return true;
    }
    if (request.op == "open_docs_folder") {
      std::thread([respond = request.respond] { respond(reply_of(open_docs_folder())); }).detach();
      return true;
    }
    request.respond(make_error("unknown opener operation " + request.op));
    return true;
  }
};

}  // namespace

std::unique_ptr<AddOn> opener_add_on() { return std::make_unique<OpenerAddOn>(); }

}  // namespace bm::shell
