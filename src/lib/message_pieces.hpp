#pragma once
// A long message of the page's bridge (a large map's save) comes in pieces: the page posts each
// piece as a message of its own, between its frames, so that no one post, nor its receipt on the
// window's thread, holds a frame. A piece is "\x01" token "\x01" id "\x01" text; the last piece of
// a message starts with "\x02" in the same form and completes it. Any other text is a whole message.
#include <cstddef>
#include <map>
#include <string>

namespace bm {

class MessagePieces {
 public:
  // Far above any map the editor can draw; a page that sends more is refused, not obeyed.
  static constexpr std::size_t kMaxBytes = std::size_t{512} << 20;
  static constexpr std::size_t kMaxOpen = 4;

  explicit MessagePieces(std::string token, std::size_t max_bytes = kMaxBytes);

  struct Taken {
    enum Kind { whole, piece, refused } kind;
    std::string text;  // the whole message's text
  };

  // Takes a posted text: a whole message (as it came, or its pieces joined), a piece kept for
  // later, or refused (a wrong token, a malformed piece, too much text).
  Taken take(std::string text);

  // A new page starts: pieces of the old one are dropped.
  void clear() { open_.clear(); }

 private:
  std::string token_;
  std::size_t max_bytes_;
  std::map<std::string, std::string> open_;  // id -> the text so far
};

}  // namespace bm
