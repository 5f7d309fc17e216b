#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

#include "lib/app_identity.hpp"
#include "lib/window_state_file.hpp"
#include "shell/add_ons.hpp"

namespace bm::shell {
namespace {

// A saved or default size larger than the screen would leave the window cut off: it is fitted into
// the work area of the monitor it opens on (and moved inside it when it was placed outside).
void fit_into_work_area(GtkWindow* w, bool placed, int x, int y) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  GdkMonitor* monitor = placed ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return;
  int width = 0, height = 0;
  gtk_window_get_default_size(w, &width, &height);
  const int fitted_w = std::min(width, area.width), fitted_h = std::min(height, area.height);
  if (fitted_w != width || fitted_h != height) gtk_window_set_default_size(w, fitted_w, fitted_h);
  if (placed) {
    const int nx = std::clamp(x, area.x, area.x + area.width - fitted_w);
    const int ny = std::clamp(y, area.y, area.y + area.height - fitted_h);
    if (nx != x || ny != y) gtk_window_move(w, nx, ny);
  }
}

class WindowStateAddOn final : public AddOn {
 public:
  void on_window_created(Shell&, MainWindow& window) override {
    GtkWindow* w = window.gtk_window();
    const std::string label(app::kMainWindowLabel);
    bool placed = false;
    int x = 0, y = 0;
    if (auto path = window_state_path()) {
      auto states = read_window_states(*path, app::kMinWidth, app::kMinHeight);
      if (auto it = states.find(label); it != states.end()) {
        const WindowGeometry& g = it->second;
        normal_ = g;
        gtk_window_set_default_size(w, g.width, g.height);
        gtk_window_set_position(w, GTK_WIN_POS_NONE);
        gtk_window_move(w, g.x, g.y);
        placed = true;
        x = g.x;
        y = g.y;
        gtk_window_set_decorated(w, g.decorated ? TRUE : FALSE);
        // Full screen is a presentation's passing state, never a window to come back to.
        if (g.maximized) gtk_window_maximize(w);
      }
    }
    fit_into_work_area(w, placed, x, y);
    g_signal_connect(w, "configure-event", G_CALLBACK(&WindowStateAddOn::on_configure), this);
    g_signal_connect(w, "window-state-event", G_CALLBACK(&WindowStateAddOn::on_state), this);
  }

  void on_window_closing(Shell&, MainWindow& window) override {
    GtkWindow* w = window.gtk_window();
    if (w == nullptr) return;
    WindowGeometry g = normal_;
    if (!g.maximized && !g.fullscreen) {
      gtk_window_get_position(w, &g.x, &g.y);
      gtk_window_get_size(w, &g.width, &g.height);
    }
    if (g.width == 0) gtk_window_get_default_size(w, &g.width, &g.height);
    g.decorated = gtk_window_get_decorated(w);
    // Closing during a presentation must not bring the next start up full screen and frameless.
    g.fullscreen = false;
    auto path = window_state_path();
    if (!path) return;
    WindowStates states = read_window_states(*path, app::kMinWidth, app::kMinHeight);
    states[std::string(app::kMainWindowLabel)] = g;
    if (auto s = write_window_states(*path, states); !s)
      std::fprintf(stderr, "window state not saved: %s\n", s.error().c_str());
  }

 private:
  // The size and position outside maximised and full-screen states, kept as they change.
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer self_ptr) {
    auto* self = static_cast<WindowStateAddOn*>(self_ptr);
    if (!self->normal_.maximized && !self->normal_.fullscreen) {
      GtkWindow* w = GTK_WINDOW(widget);
      gtk_window_get_position(w, &self->normal_.x, &self->normal_.y);
      gtk_window_get_size(w, &self->normal_.width, &self->normal_.height);
    }
    return FALSE;
  }
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self_ptr) {
    auto* self = static_cast<WindowStateAddOn*>(self_ptr);
    self->normal_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    self->normal_.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
  }

  WindowGeometry normal_;
};

}  // namespace

std::unique_ptr<AddOn> window_state_add_on() { return std::make_unique<WindowStateAddOn>(); }

}  // namespace bm::shell
