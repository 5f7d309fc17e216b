// The smallest WebKitGTK 4.1 program that paints a page, set up as the editor's shell sets up its
// window and web view: what the platform alone needs from a launch to a painted page on this
// machine. No editor code. bench/webview_floor.mjs builds and times it; see there for how to run.
//
//   webview_floor [--script FILE] [--hidden] [--hold]
//
// The page, served through a custom URI scheme as the shell serves its own, holds one line of text.
// With --script it also loads FILE as a module script, as the editor's index.html loads its main
// chunk. After the first content (and the script, which runs before DOMContentLoaded) the page waits
// for two animation frames and then posts a message; the program prints one JSON line:
//
//   {"painted": <CLOCK_REALTIME ms at the message>, "main": ms, "toolkit": ms, "view": ms,
//    "page": {timeOrigin, content, painted, errors}}
//
// with the wall-clock times at which main() began (the dynamic loader done), GTK was set up, and
// the web view was made and its window shown (before the load); the page's times are its own clock
// (ms after its navigation start).
// --hidden keeps the window hidden until the page asks for it after its first content, as the
// editor's window stays hidden until the page has drawn. --hold keeps the program running after it
// printed until its standard input closes, so that a caller can read its processes' CPU time.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#define HANDLER "floor"
#define SCHEME "floor"

typedef struct {
  GtkWidget* window;
  const char* script_path;
  gboolean hidden;
  gboolean hold;
  // Wall-clock times (ms) of the program's own steps.
  double main_at, toolkit_at, view_at;
} Floor;

// What the page does after its first content: show the window if it was kept hidden, then two
// frames, then report. Errors of the script (an uncaught throw in its top level) go with the report.
static const char* const kReporter =
    "<script>\n"
    "const errors = [];\n"
    "addEventListener('error', (e) => errors.push(String(e.message)));\n"
    "const post = (m) => window.webkit.messageHandlers." HANDLER
    ".postMessage(JSON.stringify(m));\n"
    "addEventListener('DOMContentLoaded', () => {\n"
    "  const content = performance.now();\n"
    "  post({ op: 'content' });\n"
    "  requestAnimationFrame(() => requestAnimationFrame(() => post({ op: 'painted',\n"
    "    timeOrigin: performance.timeOrigin, content, painted: performance.now(), errors })));\n"
    "});\n"
    "</script>\n";

static char* page_html(const Floor* floor) {
  return g_strconcat(
      "<!doctype html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>floor</title>\n",
      floor->script_path ? "<script type=\"module\" src=\"/main.js\"></script>\n" : "", kReporter,
      "</head>\n<body>\n<p>브렐로마시: 빈 페이지 한 줄</p>\n</body>\n</html>\n", NULL);
}

static void finish(WebKitURISchemeRequest* request, char* body, gsize size, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_data(body, (gssize)size, g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)size);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  const Floor* floor = data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (g_strcmp0(path, "/index.html") == 0) {
    char* html = page_html(floor);
    finish(request, html, strlen(html), "text/html; charset=utf-8");
    return;
  }
  if (floor->script_path && g_strcmp0(path, "/main.js") == 0) {
    char* bytes = NULL;
    gsize size = 0;
    GError* error = NULL;
    if (g_file_get_contents(floor->script_path, &bytes, &size, &error)) {
      finish(request, bytes, size, "text/javascript; charset=utf-8");
      return;
    }
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

static double now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  Floor* floor = data;
  const double at = now_ms();
  char* text = jsc_value_to_string(value);
  if (strstr(text, "\"op\":\"content\"") != NULL) {
    if (floor->hidden) gtk_widget_show(floor->window);
  } else {
    printf("{\"painted\":%.3f,\"main\":%.3f,\"toolkit\":%.3f,\"view\":%.3f,\"page\":%s}\n", at,
           floor->main_at, floor->toolkit_at, floor->view_at, text);
    fflush(stdout);
    if (!floor->hold) gtk_main_quit();
  }
  g_free(text);
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

static gboolean on_stdin(gint fd, GIOCondition condition, gpointer data) {
  (void)condition;
  (void)data;
  char buffer[256];
  if (read(fd, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  Floor floor = {0};
  floor.main_at = now_ms();
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      floor.script_path = argv[++i];
    } else if (strcmp(argv[i], "--hidden") == 0) {
      floor.hidden = TRUE;
    } else if (strcmp(argv[i], "--hold") == 0) {
      floor.hold = TRUE;
    } else {
      fprintf(stderr, "usage: %s [--script FILE] [--hidden] [--hold]\n", argv[0]);
      return 2;
    }
  }

  // As the shell starts the toolkit and the web view's processes (each unless already set): no GL
  // probe by GDK, no DMA-BUF renderer, JavaScriptCore's optimizing thresholds raised.
  setenv("GDK_GL", "disable", 0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("JSC_thresholdForOptimizeAfterWarmUp", "20000", 0);
  setenv("JSC_thresholdForOptimizeAfterLongWarmUp", "20000", 0);
  setenv("JSC_thresholdForOptimizeSoon", "20000", 0);

  g_set_prgname("webview-floor");
  if (!gtk_init_check(NULL, NULL)) {
    fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  floor.toolkit_at = now_ms();

  // A persistent data manager under the XDG folders, as the shell keeps the page's local storage.
  char* data_dir = g_build_filename(g_get_user_data_dir(), "webview-floor", NULL);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), "webview-floor", NULL);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, NULL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  g_free(data_dir);
  g_free(cache_dir);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, SCHEME, serve, &floor, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        SCHEME);
  const gchar* const languages[] = {"ko-KR", NULL};
  webkit_web_context_set_preferred_languages(context, languages);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::" HANDLER, G_CALLBACK(on_message), &floor);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, HANDLER, NULL);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings, NULL));
  g_object_unref(settings);
  GdkRGBA background = {0.969, 0.969, 0.984, 1.0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);

  floor.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(floor.window), "webview floor");
  gtk_window_set_decorated(GTK_WINDOW(floor.window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(floor.window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(floor.window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(floor.window), view);
  gtk_widget_show(view);
  if (!floor.hidden) gtk_widget_show(floor.window);
  g_signal_connect(floor.window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  if (floor.hold) {
    g_unix_fd_add(0, G_IO_IN | G_IO_HUP | G_IO_ERR, on_stdin, NULL);
  }

  floor.view_at = now_ms();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), SCHEME "://localhost/index.html");
  gtk_main();

  g_signal_handlers_disconnect_by_func(floor.window, G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_destroy(floor.window);
  g_object_unref(content);
  g_object_unref(context);
  return 0;
}
