#pragma once
// Command `ai_cli_chat`: an answer from an agent tool in its non-interactive mode. Attached pictures
// are saved in the private chat folder, the tool starts with the prompt on its standard input and
// is registered as a run; three detached threads feed the input, collect the error output and read
// the answer, which reaches the page as `ai-stream` events ending with one final payload.
#include <boost/json/value.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aiproxy/event_sink.hpp"
#include "platform/result.hpp"

namespace bm::aiproxy {

struct AiCliChatArgs {
  std::string id;
  std::string tool;
  std::string prompt;
  std::optional<std::vector<std::string>> images;
};

// Replies null once the run is started; on an error nothing was registered and no event follows.
Result<boost::json::value> ai_cli_chat(AiCliChatArgs args, std::shared_ptr<EventSink> sink);

// The tool's sign-in hint when the text speaks of signing in, else nothing.
std::optional<std::string> cli_login_hint(std::string_view tool, std::string_view text);

// What the tool is started with: its arguments and the text for its standard input.
struct CliChatPlan {
  std::vector<std::string> args;
  std::string input;
};
// `images` is the argument as given, `saved` the paths of the pictures written from it.
CliChatPlan cli_chat_plan(std::string_view tool, std::string_view prompt,
                          const std::optional<std::vector<std::string>>& images,
                          const std::vector<std::filesystem::path>& saved);

// The failure text when a tool gave no answer, from its error output.
std::string no_answer_text(std::string_view tool, std::string_view error_output);

// Output readers still running (they are detached); lets tests wait for them.
std::size_t running_cli_chat_readers();

}  // namespace bm::aiproxy
