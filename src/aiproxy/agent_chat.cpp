/*
 * Runs one chat turn through an agent's command-line tool and streams its answer back as events.
 * ai_cli_chat checks the tool and the run id, saves any data-URL pictures into the chat folder,
 * and builds the tool's arguments and standard input with cli_chat_plan. It then spawns the tool,
 * registers it as a cancellable run and hands off to three detached threads: one writes the input,
 * one collects standard error into a shared ErrorOutput, and read_answer reads standard output
 * line by line and emits progress. When output ends, the reader takes the run back, waits briefly
 * for the errors and emits exactly one final or failure event.
 */
#include "aiproxy/agent_chat.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "aiproxy/agent_apps.hpp"
#include "aiproxy/agent_tools.hpp"
#include "aiproxy/ai_runs.hpp"
#include "aiproxy/stream_payload.hpp"
#include "platform/base64.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "platform/private_dir.hpp"
#include "platform/process.hpp"
#include "platform/utf8.hpp"

namespace bm::aiproxy {
namespace fs = std::filesystem;
namespace bj = boost::json;

namespace {

// Counts reader threads that ai_cli_chat started and that have not yet finished;
// running_cli_chat_readers reports it.
std::atomic<std::size_t> g_running_readers{0};

// How long the reader waits for the error collector after the answer ended: long enough that the
// tool's real reason for failing is not lost.
constexpr auto kCollectorWait = std::chrono::seconds(1);

// A data URL split into media type and base64 text.
struct DataUrl {
  std::string_view media_type;
  std::string_view data;
};

// Accepts only "data:<type>;base64,<text>": "data:image/png;base64,AAAA" gives media type
// "image/png" and data "AAAA". Any other entry gives nothing, and callers skip it.
std::optional<DataUrl> split_data_url(std::string_view entry) {
  constexpr std::string_view kPrefix = "data:";
  constexpr std::string_view kMarker = ";base64,";
  if (entry.rfind(kPrefix, 0) != 0) return std::nullopt;
  auto marker = entry.find(kMarker, kPrefix.size());
  if (marker == std::string_view::npos) return std::nullopt;
  return DataUrl{entry.substr(kPrefix.size(), marker - kPrefix.size()),
                 entry.substr(marker + kMarker.size())};
}

// Matches by substring, so "image/png" gives png and "image/webp" gives webp. Any other type,
// including an empty one, falls back to jpg.
std::string_view extension_for(std::string_view media_type) {
  if (media_type.find("png") != std::string_view::npos) return "png";
  if (media_type.find("webp") != std::string_view::npos) return "webp";
  return "jpg";
}

// A new file only: never through a link and never over an existing file.
Status write_new_file(const fs::path& path, std::string_view bytes) {
  // O_EXCL fails on an existing file, such as a reused id and position; O_NOFOLLOW refuses a
  // symlink as the last component; mode 0600 keeps the file owner-only.
  proc::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return make_error(last_os_error());
  if (!proc::write_all(fd.get(), bytes)) return make_error(last_os_error());
  // release hands the descriptor over so Fd does not close it a second time, and the close result
  // is checked because a write error can first appear at close.
  if (::close(fd.release()) != 0) return make_error(last_os_error());
  return {};
}

// Saves the data-URL entries as pictures named {id}-{position}.{ext}; other entries are skipped.
Result<std::vector<fs::path>> save_images(std::string_view id, const std::vector<std::string>& images) {
  std::vector<fs::path> saved;
  std::optional<fs::path> dir;
  // The position i counts every entry, skipped ones too, so names can have gaps: entries [a link,
  // a PNG data URL] give only {id}-1.png.
  for (std::size_t i = 0; i < images.size(); ++i) {
    auto url = split_data_url(images[i]);
    if (!url) continue;
    auto bytes = base64::decode(url->data);
    // Bad base64 fails the whole call, and pictures already written stay on disk.
    if (!bytes) return make_error(bytes.error());
    // The img folder is created only for the first real picture, so a request with no data URLs
    // creates nothing.
    if (!dir) {
      auto chat = chat_dir();
      if (!chat) return make_error(chat.error());
      auto img = ensure_private_dir(*chat / "img");
      if (!img) return make_error(img.error());
      dir = *img;
    }
    fs::path path = *dir / (std::string(id) + "-" + std::to_string(i) + "." +
                            std::string(extension_for(url->media_type)));
    if (auto written = write_new_file(path, *bytes); !written) return make_error(written.error());
    saved.push_back(std::move(path));
  }
  return saved;
}

// The registry entry of a tool run: cancelling ends the tool's whole process group.
class ChildProcessRun final : public AiRun {
 public:
  explicit ChildProcessRun(proc::Child child) : child_(std::move(child)) {}
  void stop() override { child_.kill_group(); }
  proc::Child& child() { return child_; }

 private:
  proc::Child child_;
};

// The error output, shared by the collector (writer) and the reader.
struct ErrorOutput {
  // done becomes true once the collector has read to end of file; text stays empty unless the
  // whole output was valid UTF-8.
  std::mutex mutex;
  std::condition_variable cv;
  std::string text;
  bool done = false;
};

// Reads until end of file or a read error and retries on EINTR; an error just ends the text with
// what was read so far.
std::string read_to_end(int fd) {
  std::string out;
  char buffer[8192];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void collect_errors(proc::Fd err, const std::shared_ptr<ErrorOutput>& shared) {
  std::string text = read_to_end(err.get());
  {
    std::lock_guard lock(shared->mutex);
    // Output that is not valid UTF-8 is dropped whole, but done is still set, so the reader does
    // not wait out its full timeout.
    if (utf8::is_valid(text)) shared->text = std::move(text);
    shared->done = true;
  }
  shared->cv.notify_all();
}

struct ReaderState {
  std::string answer;
  std::optional<std::string> result;  // claude's final result text
  std::optional<std::string> error;   // claude's reported error
};

// Takes one line of Claude Code's stream-json output. A "result" line records either the error
// (with a default text when result is missing) or the final result. A stream_event carrying a
// text_delta appends its text. Any other line, including one that is not a JSON object, is ignored
// and sends no progress.
void take_claude_line(std::string_view line, ReaderState& state, const std::function<void()>& progress) {
  auto parsed = json::parse(line);
  if (!parsed || !parsed->is_object()) return;
  const auto& o = parsed->as_object();
  const auto* type = o.if_contains("type");
  if (type == nullptr || !type->is_string()) return;
  if (type->as_string() == "result") {
    const auto* is_error = o.if_contains("is_error");
    const auto* result = o.if_contains("result");
    if (is_error != nullptr && is_error->is_bool() && is_error->as_bool()) {
      state.error =
          result != nullptr && result->is_string() ? std::string(result->as_string()) : "Claude Code 오류";
    } else if (result != nullptr && result->is_string()) {
      state.result = std::string(result->as_string());
    }
    return;
  }
  if (type->as_string() != "stream_event") return;
  const auto* event = o.if_contains("event");
  if (event == nullptr || !event->is_object()) return;
  const auto* event_type = event->as_object().if_contains("type");
  if (event_type == nullptr || !event_type->is_string() || event_type->as_string() != "content_block_delta")
    return;
  const auto* delta = event->as_object().if_contains("delta");
  if (delta == nullptr || !delta->is_object()) return;
  const auto* delta_type = delta->as_object().if_contains("type");
  if (delta_type == nullptr || !delta_type->is_string() || delta_type->as_string() != "text_delta") return;
  if (const auto* text = delta->as_object().if_contains("text"); text != nullptr && text->is_string()) {
    state.answer += std::string_view(text->as_string());
  }
  // Progress is sent even when the delta had no text string, which repeats the current answer.
  progress();
}

struct ReaderJob {
  std::string id;
  std::string tool;
  proc::Fd out;
  std::shared_ptr<ErrorOutput> errors;
  std::shared_ptr<EventSink> sink;
};

void read_answer(ReaderJob job) {
  ReaderState state;
  EventSink& sink = *job.sink;
  // Each progress event carries the whole answer so far, not just the newest piece.
  auto progress = [&] { emit_ai_stream(sink, progress_payload(job.id, state.answer)); };
  const AgentApp* app = find_cli_tool(job.tool);
  // Only tools whose row sets answers_in_stream_json are parsed as events; an unknown tool is read
  // as plain lines.
  const bool stream_json = app != nullptr && app->answers_in_stream_json;
  auto take_line = [&](std::string_view line) {
    // Dropping a trailing carriage return makes CRLF output give the same lines as LF output.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (stream_json) {
      take_claude_line(line, state, progress);
    } else {
      // A separator is added only after a non-empty answer, so leading empty lines vanish.
      if (!state.answer.empty()) state.answer += '\n';
      state.answer += line;
      progress();
    }
  };

  std::string pending;
  char buffer[8192];
  bool reading = true;
  // Bytes collect in pending and are cut at each line feed. A line that is not valid UTF-8 stops
  // reading altogether, and whatever is still in pending is discarded.
  while (reading) {
    ssize_t n = ::read(job.out.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The last line may lack its line feed.
      if (!pending.empty() && utf8::is_valid(pending)) take_line(pending);
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!utf8::is_valid(line)) {
        reading = false;
        break;
      }
      take_line(line);
    }
  }
  // Closing the pipe here matters when an invalid line stopped reading early, because the tool's
  // later writes then fail instead of filling the pipe.
  job.out.reset();

  // If the registry no longer holds this id, the turn is reported as stopped and its answer is
  // dropped.
  std::unique_ptr<AiRun> run = ai_runs().take(job.id);
  if (!run) {
    emit_ai_stream(sink, failure_payload(job.id, kStoppedText));
    return;
  }
  if (auto* child = dynamic_cast<ChildProcessRun*>(run.get())) (void)child->child().try_wait();
  run.reset();  // releases the process; a waiter reaps it once it has ended

  std::string error_output;
  {
    std::unique_lock lock(job.errors->mutex);
    // Waits at most kCollectorWait; on timeout, whatever text the collector has stored so far,
    // possibly none, is used.
    job.errors->cv.wait_for(lock, kCollectorWait, [&] { return job.errors->done; });
    error_output = job.errors->text;
  }

  // For stream-json tools the result line wins over the streamed deltas; when no result came, the
  // accumulated answer is used.
  const std::string& chosen = stream_json && state.result ? *state.result : state.answer;
  std::string final_text(utf8::trim(chosen));
  // A reported error beats any answer, and a non-empty trimmed answer beats the standard error
  // output.
  if (state.error) {
    auto hint = cli_login_hint(job.tool, *state.error);
    emit_ai_stream(sink, failure_payload(job.id, hint ? *hint : *state.error));
  } else if (!final_text.empty()) {
    emit_ai_stream(sink, final_payload(job.id, final_text));
  } else {
    emit_ai_stream(sink, failure_payload(job.id, no_answer_text(job.tool, error_output)));
  }
}

}  // namespace

// Lower-cases byte by byte (ASCII letters only), then searches for any sign-in marker as a
// substring: "Error: Unauthorized" matches, and so does any word containing "auth", such as
// "author". A match only counts for a known tool, whose sign_in_hint is returned.
std::optional<std::string> cli_login_hint(std::string_view tool, std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  bool about_sign_in = false;
  for (std::string_view marker : {"login", "log in", "auth", "api key", "api_key", "unauthorized"}) {
    if (lower.find(marker) != std::string::npos) about_sign_in = true;
  }
  if (!about_sign_in) return std::nullopt;
  const AgentApp* app = find_cli_tool(tool);
  if (app == nullptr) return std::nullopt;
  return std::string(app->sign_in_hint);
}

std::string no_answer_text(std::string_view tool, std::string_view error_output) {
  if (auto hint = cli_login_hint(tool, error_output)) return *hint;
  std::string_view trimmed = utf8::trim(error_output);
  // With tool "codex" and blank error output, this gives "codex 가 응답하지 않았습니다.".
  if (trimmed.empty()) return std::string(tool) + " 가 응답하지 않았습니다.";
  std::vector<std::string_view> lines;
  while (true) {
    auto nl = trimmed.find('\n');
    std::string_view line = trimmed.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    trimmed.remove_prefix(nl + 1);
  }
  std::string tail;
  // Keeps the last five lines: with eight lines, i starts at 3.
  for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i) {
    if (!tail.empty()) tail += '\n';
    tail += lines[i];
  }
  // The first 500 characters (not bytes).
  std::size_t count = 0;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // Only lead bytes are counted, not 10xxxxxx continuation bytes. At the 501st character's lead
    // byte the text is cut just before it, so a multi-byte character is never split.
    if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80 && count++ == 500) return tail.substr(0, i);
  }
  return tail;
}

// Returns an empty plan for an unknown tool. Claude Code with no pictures gets the prompt as plain
// input. With pictures it gets one stream-json user line: a text block, then an image block per
// data URL taken from the request itself, not from the saved files. Codex gets an -i pair per
// saved file. Gemini CLI gets the prompt followed by an "@path" line per saved file.
CliChatPlan cli_chat_plan(std::string_view tool, std::string_view prompt,
                          const std::optional<std::vector<std::string>>& images,
                          const std::vector<fs::path>& saved) {
  CliChatPlan plan;
  // A present but empty picture list counts as no pictures.
  const bool with_images = images && !images->empty();
  const AgentApp* app = find_cli_tool(tool);
  if (app == nullptr) return plan;
  if (app->kind == AgentKind::claude_code) {
    if (!with_images) {
      plan.args = {
          "-p", "--output-format", "stream-json", "--verbose", "--include-partial-messages", "--max-turns",
          "1"};
      plan.input = std::string(prompt);
      return plan;
    }
    plan.args = {"-p",
                 "--input-format",
                 "stream-json",
                 "--output-format",
                 "stream-json",
                 "--verbose",
                 "--include-partial-messages",
                 "--max-turns",
                 "1"};
    bj::array content;
    bj::object text_block;
    text_block["type"] = "text";
    text_block["text"] = prompt;
    content.push_back(std::move(text_block));
    for (const auto& entry : *images) {
      auto url = split_data_url(entry);
      if (!url) continue;
      bj::object source;
      source["type"] = "base64";
      source["media_type"] = url->media_type;
      source["data"] = url->data;
      bj::object block;
      block["type"] = "image";
      block["source"] = std::move(source);
      content.push_back(std::move(block));
    }
    bj::object message;
    message["role"] = "user";
    message["content"] = std::move(content);
    bj::object line;
    line["type"] = "user";
    line["message"] = std::move(message);
    plan.input = json::compact(line) + "\n";
    return plan;
  }
  if (app->kind == AgentKind::codex) {
    plan.args = {"exec", "--skip-git-repo-check", "--ephemeral", "-s", "read-only", "--color", "never"};
    for (const auto& path : saved) {
      plan.args.emplace_back("-i");
      plan.args.push_back(path.string());
    }
    plan.args.emplace_back("-");
    plan.input = std::string(prompt);
    return plan;
  }
  plan.args = {"-p", ".", "-o", "text", "--approval-mode", "plan"};
  plan.input = std::string(prompt);
  if (!saved.empty()) {
    plan.input += "\n\n첨부한 그림:";
    for (const auto& path : saved) plan.input += "\n@" + path.string();
  }
  return plan;
}

// Returns null at once; the answer and any later failure arrive only through sink events.
Result<bj::value> ai_cli_chat(AiCliChatArgs args, std::shared_ptr<EventSink> sink) {
  if (auto ok = check_cli_tool(args.tool); !ok) return make_error(ok.error());
  // The id names picture files, so it is checked before anything is written.
  if (!is_valid_run_id(args.id)) return make_error(std::string(kInvalidRunIdText));

  std::vector<fs::path> saved;
  // Pictures are saved for every tool, including Claude Code, whose plan sends the data URLs
  // instead.
  if (args.images) {
    auto written = save_images(args.id, *args.images);
    if (!written) return make_error(written.error());
    saved = std::move(*written);
  }
  CliChatPlan plan = cli_chat_plan(args.tool, args.prompt, args.images, saved);

  auto dir = chat_dir();
  auto child =
      proc::spawn(fs::path(args.tool), plan.args,
                  {proc::Stdio::pipe, proc::Stdio::pipe, proc::Stdio::pipe, dir ? *dir : fs::path()});
  if (!child) return make_error(args.tool + " 를 실행하지 못했습니다: " + child.error());

  // Writing on its own thread keeps a large prompt from blocking this call while the tool has not
  // yet read its input; the thread owns the write end through the moved Fd.
  std::thread([in = std::move(child->in), input = std::move(plan.input)]() mutable {
    (void)proc::write_all(in.get(), input);  // a tool that stops reading early is not an error here
  }).detach();
  auto errors = std::make_shared<ErrorOutput>();
  std::thread(collect_errors, std::move(child->err), errors).detach();

  ReaderJob job{args.id, args.tool, std::move(child->out), errors, std::move(sink)};
  // The run is registered before the reader starts, so the reader's take finds it unless a stop
  // removed it first.
  ai_runs().register_run(args.id, std::make_unique<ChildProcessRun>(std::move(*child)));
  // Counting before the thread starts keeps a reader that has not begun from going unreported.
  ++g_running_readers;
  std::thread([job = std::move(job)]() mutable {
    read_answer(std::move(job));
    --g_running_readers;
  }).detach();
  return bj::value(nullptr);
}

std::size_t running_cli_chat_readers() { return g_running_readers.load(); }

}  // namespace bm::aiproxy
