/*
 * Tests MessagePieces, which passes text that does not start with a mark through whole and joins
 * pieces per message id. A piece is a mark, the token, a mark, the id, a mark, then the text; the
 * mark is \x01 for a middle piece and \x02 for the last one. Pieces are refused for a wrong token,
 * malformed framing, an overlong id, text over the byte limit, or too many open messages. clear
 * forgets every open message.
 */
#include "lib/message_pieces.hpp"

#include <gtest/gtest.h>

namespace bm {
namespace {

// Everything after the third mark is the text, so marks inside the text are kept as they are.
std::string piece(std::string_view token, std::string_view id, std::string_view text, bool last = false) {
  const char mark = last ? '\x02' : '\x01';
  return std::string(1, mark) + std::string(token) + mark + std::string(id) + mark + std::string(text);
}

TEST(MessagePieces, WholeMessagesPassAndPiecesJoinInOrder) {
  MessagePieces pieces("tok");
  EXPECT_EQ(pieces.take(R"({"token":"tok"})").kind, MessagePieces::Taken::whole);
  EXPECT_EQ(pieces.take(R"({"token":"tok"})").text, R"({"token":"tok"})");
  // Two messages in pieces at once, each joined on its own; text may hold the marks themselves.
  EXPECT_EQ(pieces.take(piece("tok", "1", "{\"a\":")).kind, MessagePieces::Taken::piece);
  EXPECT_EQ(pieces.take(piece("tok", "2", "[1,")).kind, MessagePieces::Taken::piece);
  EXPECT_EQ(pieces.take(piece("tok", "1", "\"x\x01y\"")).kind, MessagePieces::Taken::piece);
  const auto first = pieces.take(piece("tok", "1", "}", true));
  EXPECT_EQ(first.kind, MessagePieces::Taken::whole);
  EXPECT_EQ(first.text, "{\"a\":\"x\x01y\"}");
  EXPECT_EQ(pieces.take(piece("tok", "2", "2]", true)).text, "[1,2]");
  // A message in one last piece only.
  EXPECT_EQ(pieces.take(piece("tok", "3", "{}", true)).text, "{}");
}

TEST(MessagePieces, RefusesWrongTokensMalformedPiecesAndTooMuch) {
  // With a limit of 10 bytes, the eleven-byte text below is refused on its own.
  MessagePieces pieces("tok", 10);
  const struct {
    std::string text;
  } refused[] = {
      {piece("other", "1", "{}", true)},
      {piece("to", "1", "{}")},
      {piece("", "1", "{}")},
      {piece("tok", "", "{}")},
      {piece("tok", std::string(33, '9'), "{}")},
      {"\x01tok"},
      {std::string("\x01tok\x01") + "1"},
      {piece("tok", "1", "12345678901")},
  };
  // The cases are a wrong token, a prefix of the token, an empty token, an empty id, an id of 33
  // characters, a piece with no id, and a piece with no text.
  for (const auto& c : refused) EXPECT_EQ(pieces.take(c.text).kind, MessagePieces::Taken::refused) << c.text;
  // Past the limit a message's pieces are dropped, so its last piece finds only itself.
  EXPECT_EQ(pieces.take(piece("tok", "2", "123456")).kind, MessagePieces::Taken::piece);
  // A total of 6 plus 6 is 12 bytes, which is past the limit of 10, so this piece is refused and
  // the stored piece for id 2 is dropped.
  EXPECT_EQ(pieces.take(piece("tok", "2", "123456")).kind, MessagePieces::Taken::refused);
  EXPECT_EQ(pieces.take(piece("tok", "2", "}", true)).text, "}");
}

TEST(MessagePieces, HoldsFewMessagesAtOnceAndForgetsThemForANewPage) {
  MessagePieces pieces("tok");
  // This fills every open slot with an unfinished message, so the next new id is refused.
  for (int i = 0; i < static_cast<int>(MessagePieces::kMaxOpen); ++i)
    EXPECT_EQ(pieces.take(piece("tok", std::to_string(i), "[")).kind, MessagePieces::Taken::piece);
  EXPECT_EQ(pieces.take(piece("tok", "9", "[")).kind, MessagePieces::Taken::refused);
  pieces.clear();
  // After clear, the earlier "[" of id 0 is gone and its last piece alone gives the message.
  EXPECT_EQ(pieces.take(piece("tok", "0", "[]", true)).text, "[]");
  EXPECT_EQ(pieces.take(piece("tok", "9", "[")).kind, MessagePieces::Taken::piece);
}

}  // namespace
}  // namespace bm
