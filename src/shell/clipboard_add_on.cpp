// The clipboard's text as the toolkit converts it. The web view offers the page plain text only when
// the clipboard's owner offers a MIME text type; many X programs (xterm, xclip by default) offer
// UTF8_STRING or STRING alone, which the toolkit's text request converts like the rest.
#include <gtk/gtk.h>

#include "shell/add_ons.hpp"

namespace bm::shell {
namespace bj = boost::json;

namespace {

using Respond = std::function<void(Result<bj::value>)>;

// Main thread: the toolkit answers where it was asked, with null when the clipboard holds no text.
void on_text(GtkClipboard*, const gchar* text, gpointer respond_ptr) {
  std::unique_ptr<Respond> respond(static_cast<Respond*>(respond_ptr));
  (*respond)(text == nullptr ? bj::value(nullptr) : bj::value(bj::string_view(text)));
}

class ClipboardAddOn final : public AddOn {
 public:
  bool handle_page_request(Shell&, PageRequest& request) override {
    if (request.kind != "clipboard") return false;
    if (request.op != "read_text") {
      request.respond(make_error("unknown clipboard operation " + request.op));
      return true;
    }
    // Asked without waiting: another program's answer may take a while, and the window must not.
    gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &on_text,
                               new Respond(request.respond));
    return true;
  }
};

}  // namespace

std::unique_ptr<AddOn> clipboard_add_on() { return std::make_unique<ClipboardAddOn>(); }

}  // namespace bm::shell
