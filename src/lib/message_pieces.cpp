/*
 * Joins messages posted in pieces: take checks each piece's mark, token and id, appends its text
 * to the buffer kept for that id, and returns the joined text when the last piece arrives.
 */
#include "lib/message_pieces.hpp"

#include <string_view>

namespace bm {
namespace {

constexpr char kPiece = '\x01';
constexpr char kLastPiece = '\x02';
constexpr std::size_t kMaxIdBytes = 32;

}  // namespace

MessagePieces::MessagePieces(std::string token, std::size_t max_bytes)
    : token_(std::move(token)), max_bytes_(max_bytes) {}

MessagePieces::Taken MessagePieces::take(std::string text) {
  if (text.empty() || (text[0] != kPiece && text[0] != kLastPiece)) return {Taken::whole, std::move(text)};
  const char mark = text[0];
  const std::string_view rest = std::string_view(text).substr(1);
  const auto token_end = rest.find(mark);
  // The mark that opens a piece also ends its token and its id: "\x02tok\x02a1\x02end" is the last
  // piece for id "a1" under token "tok".
  if (token_end == std::string_view::npos || rest.substr(0, token_end) != token_) return {Taken::refused, {}};
  const std::string_view after_token = rest.substr(token_end + 1);
  const auto id_end = after_token.find(mark);
  if (id_end == std::string_view::npos || id_end == 0 || id_end > kMaxIdBytes) return {Taken::refused, {}};
  const std::string id(after_token.substr(0, id_end));
  const std::string_view body = after_token.substr(id_end + 1);
  auto it = open_.find(id);
  if (it == open_.end()) {
    // A fifth id is refused while four are open, and their texts are kept.
    if (open_.size() >= kMaxOpen) return {Taken::refused, {}};
    it = open_.emplace(id, std::string()).first;
  }
  // Too much text drops that id's whole buffer, not only this piece.
  if (it->second.size() + body.size() > max_bytes_) {
    open_.erase(it);
    return {Taken::refused, {}};
  }
  it->second.append(body);
  if (mark == kPiece) return {Taken::piece, {}};
  std::string whole = std::move(it->second);
  open_.erase(it);
  return {Taken::whole, std::move(whole)};
}

}  // namespace bm
