/*
 * Turns the command line of a first or second launch into a map to open. A name that does not lead
 * to an importable file is passed through as given. A path to an existing file outside the
 * documents folder is copied in as a new map and opened by its new id, with a notice for the page.
 * At start the result is parked for the page to take later; a second instance emits it as an
 * open-map event and brings the main window forward.
 */
#include "lib/commands/open_request.hpp"

#include <system_error>

#include "lib/app_identity.hpp"
#include "platform/command_line.hpp"
#include "store/document.hpp"
#include "store/document_create.hpp"
#include "store/settings.hpp"

namespace bm {

namespace fs = std::filesystem;

std::optional<std::string> find_open_argument(const std::vector<std::string>& args) {
  return parse_command_line(args).open;
}

OpenRequest resolve_open_request(const std::vector<std::string>& args, const fs::path& cwd) {
  const auto line = parse_command_line(args);
  if (!line.open || !line.open_path) return {line.open, std::nullopt};
  // A relative path is resolved against the launching process's directory and normalised
  // lexically, without following links.
  const fs::path file = (cwd / *line.open_path).lexically_normal();
  std::error_code ec;
  // A missing file opens by name, as before: the page then says the map was not found.
  if (!fs::is_regular_file(file, ec)) return {line.open, std::nullopt};
  const fs::path docs = resolve_docs_dir();
  // A file directly in the documents folder is already a map and opens by name; if equivalent
  // fails, ec is set and the file counts as outside, so it is imported.
  if (fs::equivalent(file.parent_path(), docs, ec)) return {line.open, std::nullopt};

  // The file's stem becomes the new map's name, e.g. /tmp/plan.bmap gives "plan".
  const std::string name = file.stem().string();
  auto doc = load_doc_file(file, name);
  // Setting failed makes send_notice report the notice as an error instead of as information.
  if (!doc) return {std::nullopt, "가져오기 실패: " + doc.error(), true};
  // The copy's title takes a suffixed name too: the list shows maps by title, and two maps of one
  // title could not be told apart there.
  auto id = create_doc(name, *doc, SuffixedTitle::follows_name);
  if (!id) return {std::nullopt, "가져오기 실패: " + id.error(), true};
  return {*id, "문서 폴더 밖의 맵을 복사해 열었습니다 (원본은 그대로 둡니다): " +
                   (docs / (*id + ".bmap")).string()};
}

namespace {

void send_notice(AppHandle& app, const OpenRequest& request) {
  if (!request.notice) return;
  (void)app.emit("notice",
                 boost::json::object{{"text", *request.notice}, {"kind", request.failed ? "error" : "info"}});
}

}  // namespace

void take_start_open_request(AppHandle& app, const std::vector<std::string>& args) {
  std::error_code ec;
  // If the current directory cannot be read, ec absorbs the error and the arguments are resolved
  // against the returned path as is.
  auto request = resolve_open_request(args, fs::current_path(ec));
  send_notice(app, request);
  app.state().set_pending_open(request.id);
}

void on_second_instance(AppHandle& app, const std::vector<std::string>& args, const fs::path& cwd) {
  auto request = resolve_open_request(args, cwd);
  send_notice(app, request);
  // The page opens the map on this event; after that the window is restored, shown and focused, in
  // that order.
  if (request.id) (void)app.emit("open-map", boost::json::value(*request.id));
  auto window = app.get_window(app::kMainWindowLabel);
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  (void)window->set_focus();
}

CommandReply take_pending_open_command(AppHandle& app, const CommandArgs&) {
  // Replies null when there is no pending id.
  if (auto id = app.state().take_pending_open()) return boost::json::value(*id);
  return boost::json::value(nullptr);
}

}  // namespace bm
