// The desktop's colour scheme from the XDG settings portal. The window's own dark setting feeds
// back into the page's `prefers-color-scheme`, so the page cannot learn the desktop's choice there.
#include <gio/gio.h>

#include <string>
#include <vector>

#include "shell/add_ons.hpp"
#include "shell/bridge_script.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";
constexpr int kPortalTimeoutMs = 3000;

// The portal's value: 1 prefers dark, 0 (no preference) and 2 (prefers light) read as light.
// Older portals wrap the value in one more variant.
std::string scheme_of(GVariant* value) {
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  const bool dark = g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32) && g_variant_get_uint32(v) == 1;
  g_variant_unref(v);
  return dark ? "dark" : "light";
}

class ColorSchemeAddOn final : public AddOn {
 public:
  void on_window_created(Shell& shell, MainWindow&) override {
    shell_ = &shell;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &ColorSchemeAddOn::on_bus, this);
  }

  bool handle_page_request(Shell&, PageRequest& request) override {
    if (request.kind != "appearance") return false;
    if (request.op != "color_scheme") {
      request.respond(make_error("unknown appearance operation " + request.op));
    } else if (known_) {
      request.respond(bj::value(scheme_));
    } else {
      waiting_.push_back(request.respond);
    }
    return true;
  }

 private:
  // Main thread, like every callback below: the bus was asked for from there.
  static void on_bus(GObject*, GAsyncResult* result, gpointer self_ptr) {
    auto* self = static_cast<ColorSchemeAddOn*>(self_ptr);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (bus == nullptr) {
      self->settle("light");  // no session bus: no portal
      return;
    }
    self->bus_.reset(bus);
    g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath,
                                       kAppearance, G_DBUS_SIGNAL_FLAGS_NONE, &ColorSchemeAddOn::on_changed,
                                       self, nullptr);
    g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                           g_variant_new("(ss)", kAppearance, kColorSchemeKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, &ColorSchemeAddOn::on_read,
                           self);
  }

  static void on_read(GObject* bus, GAsyncResult* result, gpointer self_ptr) {
    auto* self = static_cast<ColorSchemeAddOn*>(self_ptr);
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (reply == nullptr) {
      // A change may have arrived meanwhile; otherwise there is no portal to ask.
      self->settle(self->known_ ? self->scheme_ : "light");
      return;
    }
    GVariant* value = g_variant_get_child_value(reply, 0);
    self->settle(scheme_of(value));
    g_variant_unref(value);
    g_variant_unref(reply);
  }

  static void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                         GVariant* parameters, gpointer self_ptr) {
    auto* self = static_cast<ColorSchemeAddOn*>(self_ptr);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    const bool ours = g_strcmp0(space, kAppearance) == 0 && g_strcmp0(key, kColorSchemeKey) == 0;
    const std::string scheme = ours ? scheme_of(value) : std::string();
    g_variant_unref(value);
    if (!ours) return;
    const bool changed = !self->known_ || scheme != self->scheme_;
    self->settle(scheme);
    // Delivered, or kept until the page is ready; it cannot fail here.
    if (changed && self->shell_ != nullptr)
      (void)self->shell_->handle().emit(kColorSchemeEvent, bj::value(scheme));
  }

  void settle(const std::string& scheme) {
    scheme_ = scheme;
    known_ = true;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& respond : waiting) respond(bj::value(scheme_));
  }

  Shell* shell_ = nullptr;
  GObjectPtr<GDBusConnection> bus_;
  std::string scheme_ = "light";
  bool known_ = false;
  std::vector<std::function<void(Result<bj::value>)>> waiting_;
};

}  // namespace

std::unique_ptr<AddOn> color_scheme_add_on() { return std::make_unique<ColorSchemeAddOn>(); }

}  // namespace bm::shell
