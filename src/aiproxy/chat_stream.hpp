#pragma once
// Reading the server-sent events of a chat-completions stream: the body is cut into lines wherever
// the network splits it (a line, or one character, may arrive in several pieces), each "data:"
// line is interpreted, and the answer grows with every content delta.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bm::aiproxy {

inline constexpr std::string_view kConnectionLostText = "연결이 끊겼습니다.";

class ChatStreamReader {
 public:
  // `stopped` is asked after every line (a cancelled run stops reading); `on_progress` gets the
  // whole answer so far after each delta that added text.
  ChatStreamReader(std::function<bool()> stopped, std::function<void(const std::string&)> on_progress);

  // The next piece of the body. False once reading has ended ([DONE], a stop, an error).
  bool feed(std::string_view chunk);
  // The body ended normally: a last line without a line feed still counts.
  void finish();
  // The body broke off: whatever is pending is dropped and the run fails.
  void fail_read();

  const std::string& answer() const { return answer_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  bool take_line(std::string_view line);
  bool interpret(std::string_view line);

  std::function<bool()> stopped_;
  std::function<void(const std::string&)> on_progress_;
  std::string pending_;
  std::string answer_;
  std::optional<std::string> error_;
  bool ended_ = false;
};

// The answer without its reasoning sections: each "<think>" through the following "</think>" is
// removed while both appear in that order.
std::string strip_reasoning(std::string text);

}  // namespace bm::aiproxy
