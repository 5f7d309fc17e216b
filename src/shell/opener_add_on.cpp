#include <gio/gio.h>

#include <filesystem>
#include <thread>

#include "lib/page_policy.hpp"
#include "shell/add_ons.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

Status launch_uri(const std::string& uri) {
  GError* error = nullptr;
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
      auto s = launch_uri(url);
      request.respond(s ? Result<bj::value>(bj::value(nullptr)) : Result<bj::value>(make_error(s.error())));
      return true;
    }
    if (request.op == "reveal_item") {
      // The bus call may wait for a file manager to start: not on the window's thread.
      std::thread([path = text_of(request.args, "path"), respond = request.respond] {
        auto s = reveal(path);
        respond(s ? Result<bj::value>(bj::value(nullptr)) : Result<bj::value>(make_error(s.error())));
      }).detach();
      return true;
    }
    request.respond(make_error("unknown opener operation " + request.op));
    return true;
  }
};

}  // namespace

std::unique_ptr<AddOn> opener_add_on() { return std::make_unique<OpenerAddOn>(); }

}  // namespace bm::shell
