/*
 * Answers the page's "dialog" requests with a modal message box or a native open, folder or save
 * chooser, parented to the main window when there is one. Each request's respond callback is
 * copied to the heap, handed to the toolkit's response signal, and freed by the handler once it
 * answers. Answers are null when a chooser is cancelled or a message box is closed, an array of
 * paths for a multiple open, and a single path otherwise. Arguments are read leniently: missing or
 * wrongly typed fields become an empty string or false.
 */
#include <gtk/gtk.h>

#include "platform/file_pattern.hpp"
#include "platform/save_name.hpp"
#include "shell/add_ons.hpp"
#include "shell/glib_util.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

// An empty result stands for absent, so callers skip an empty title or default path.
std::string text_of(const bj::value& args, std::string_view key) {
  const bj::value* v = args.is_object() ? args.get_object().if_contains(key) : nullptr;
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// Only a JSON true counts; the string "true" or the number 1 reads as false.
bool flag_of(const bj::value& args, std::string_view key) {
  const bj::value* v = args.is_object() ? args.get_object().if_contains(key) : nullptr;
  return v && v->is_bool() && v->get_bool();
}

// Filters: [{name, extensions: ["png", ...]}]. Extensions match in any case (README.MD is a Markdown
// file too). An open dialog also offers all files, so a file with an unusual name can still be chosen.
void add_filters(GtkFileChooser* chooser, const bj::value& args, bool open) {
  // With no "filters" array the chooser gets no filters at all. Non-object entries are skipped.
  const bj::value* filters = args.is_object() ? args.get_object().if_contains("filters") : nullptr;
  if (filters == nullptr || !filters->is_array()) return;
  for (const auto& f : filters->get_array()) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_of(f, "name").c_str());
    if (const bj::value* exts = f.get_object().if_contains("extensions"); exts && exts->is_array())
      for (const auto& e : exts->get_array())
        if (e.is_string()) gtk_file_filter_add_pattern(filter, extension_pattern(e.get_string()).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  // The all-files filter is added only for a plain open chooser with at least one filter, and it
  // comes after the page's filters.
  if (open && !filters->get_array().empty()) {
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "모든 파일");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
  }
}

// One per file chooser, owned by its response handler. multiple is true only for an open request
// with "multiple": true.
struct ChooserCall {
  std::function<void(Result<bj::value>)> respond;
  bool multiple = false;
  // A save dialog with one filter: the extension its files have, added to a name typed without it.
  std::string extension;
};

// The extension of the only filter with one extension, else none.
std::string single_extension(const bj::value& args) {
  // For example, [{name:"Image", extensions:["png"]}] gives "png". Two filters, or extensions
  // ["png","jpg"], give an empty string, so no extension is added.
  const bj::value* filters = args.is_object() ? args.get_object().if_contains("filters") : nullptr;
  if (filters == nullptr || !filters->is_array() || filters->get_array().size() != 1) return {};
  const bj::value& f = filters->get_array()[0];
  const bj::value* exts = f.is_object() ? f.get_object().if_contains("extensions") : nullptr;
  if (exts == nullptr || !exts->is_array() || exts->get_array().size() != 1) return {};
  const bj::value& e = exts->get_array()[0];
  return e.is_string() ? std::string(e.get_string()) : std::string();
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes ownership of the call passed when the signal was connected.
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  // Cancelling a dialog is no failure: the answer is null.
  bj::value answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (call->multiple) {
      bj::array paths;
      // The list and every string in it belong to the caller, so each string is copied into the
      // array and then freed.
      GSList* files = gtk_file_chooser_get_filenames(chooser);
      for (GSList* f = files; f != nullptr; f = f->next) {
        paths.emplace_back(static_cast<const char*>(f->data));
        g_free(f->data);
      }
      g_slist_free(files);
      answer = std::move(paths);
    } else if (GCharPtr name{gtk_file_chooser_get_filename(chooser)}) {
      // Open and folder choosers have an empty extension, so for them this only returns the chosen
      // name as a path.
      auto completed = complete_save_name(name.get(), call->extension);
      if (completed.ask_again) {
        // The overwrite question covered the typed name only: show the dialog again on the completed
        // name, whose acceptance asks about replacing that file.
        gtk_file_chooser_set_filename(chooser, completed.path.c_str());
        // Released rather than freed: the same handler receives this same pointer at the dialog's
        // next response. The dialog keeps its reference for the same reason.
        call.release();
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
        return;
      }
      answer = bj::string(completed.path.string());
    }
  }
  // Each call is answered once, then the reference from gtk_file_chooser_native_new is dropped.
  call->respond(std::move(answer));
  g_object_unref(dialog);
}

class DialogAddOn final : public AddOn {
 public:
  bool handle_page_request(Shell& shell, PageRequest& request) override {
    if (request.kind != "dialog") return false;
    // When there is no main window, the dialogs open without a parent.
    MainWindow* main = shell.main_window();
    GtkWindow* parent = main ? main->gtk_window() : nullptr;
    const bj::value& args = request.args;
    if (request.op == "message") {
      const std::string kind = text_of(args, "kind");
      // "error" and "warning" choose those types; any other kind, including a missing one, gives
      // an info box.
      const GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                                  : kind == "warning" ? GTK_MESSAGE_WARNING
                                                      : GTK_MESSAGE_INFO;
      // The message goes through "%s", so a "%" in it is printed rather than read as a format.
      GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s",
                                              text_of(args, "message").c_str());
      const std::string title = text_of(args, "title");
      if (!title.empty()) gtk_window_set_title(GTK_WINDOW(box), title.c_str());
      // Freed by the response handler, which answers null whichever way the box was closed and
      // then destroys it.
      auto* respond = new std::function<void(Result<bj::value>)>(request.respond);
      g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                         std::unique_ptr<std::function<void(Result<bj::value>)>> r(
                             static_cast<std::function<void(Result<bj::value>)>*>(data));
                         (*r)(bj::value(nullptr));
                         gtk_widget_destroy(GTK_WIDGET(d));
                       }),
                       respond);
      // Shown without a nested loop: this returns at once and the answer arrives later from the
      // signal.
      gtk_widget_show(box);
      return true;
    }
    if (request.op != "open" && request.op != "save") {
      request.respond(make_error("unknown dialog operation " + request.op));
      return true;
    }
    // "directory" and "multiple" apply to open requests only; a save chooser ignores both.
    const bool save = request.op == "save";
    const bool directory = !save && flag_of(args, "directory");
    const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = text_of(args, "title");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(),
                                                               parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    auto* call = new ChooserCall{request.respond, !save && flag_of(args, "multiple"),
                                 save ? single_extension(args) : ""};
    gtk_file_chooser_set_select_multiple(chooser, call->multiple);
    // This confirmation covers only the typed name; on_chooser_response shows the dialog again
    // when completing the name changes it.
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const std::string default_path = text_of(args, "defaultPath");
    if (!default_path.empty()) {
      // For a save, a default path without "/" is a file name in the current folder, and one with
      // "/" is a full path. For open and folder choosers it is the folder to start in.
      if (save && default_path.find('/') == std::string::npos)
        gtk_file_chooser_set_current_name(chooser, default_path.c_str());
      else if (save)
        gtk_file_chooser_set_filename(chooser, default_path.c_str());
      else
        gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
    }
    add_filters(chooser, args, action == GTK_FILE_CHOOSER_ACTION_OPEN);
    // From here the response handler owns call.
    g_signal_connect(dialog, "response", G_CALLBACK(&on_chooser_response), call);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return true;
  }
};

}  // namespace

std::unique_ptr<AddOn> dialog_add_on() { return std::make_unique<DialogAddOn>(); }

}  // namespace bm::shell
