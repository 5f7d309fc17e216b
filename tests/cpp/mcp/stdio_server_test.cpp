#include "mcp/stdio_server.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

namespace bm::mcp {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Runs the loop over in-memory input and returns everything it wrote.
std::string serve(const std::string& input) {
  std::string in = input;
  // fmemopen refuses a zero-sized buffer on some C libraries; an empty stream is the same input.
  File fin(in.empty() ? std::fopen("/dev/null", "r") : fmemopen(in.data(), in.size(), "r"));
  char* out_data = nullptr;
  std::size_t out_size = 0;
  File fout(open_memstream(&out_data, &out_size));
  if (!fin || !fout) {
    ADD_FAILURE() << "cannot open in-memory streams";
    return {};
  }
  serve_mcp_lines(fin.get(), fout.get());
  fout.reset();
  std::string out(out_data, out_size);
  std::free(out_data);
  return out;
}

const std::string kPing1 = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const std::string kPing2 = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
const std::string kPong1 = R"({"jsonrpc":"2.0","id":1,"result":{}})";
const std::string kPong2 = R"({"jsonrpc":"2.0","id":2,"result":{}})";
const std::string kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

TEST(McpLineLoop, AnswersLineByLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\n\n", ""},
      {" \t \n\t\n", ""},
      // The last line may lack its line feed.
      {kPing1, kPong1 + "\n"},
      {kPing1 + "\n" + kPing2 + "\n", kPong1 + "\n" + kPong2 + "\n"},
      {"\n  " + kPing1 + "\t \n\n", kPong1 + "\n"},
      {kPing1 + "\r\n" + kPing2 + "\r\n", kPong1 + "\n" + kPong2 + "\n"},
      // Unicode white space around a message is white space too.
      {"\u3000" + kPing1 + "\u00a0\n", kPong1 + "\n"},
      // Values that are not requests go unanswered.
      {"42\n\"ping\"\nnull\ntrue\n" + kInitialized + "\n", ""},
      {R"({"id":"브렐로","method":"ping"})", R"({"jsonrpc":"2.0","id":"브렐로","result":{}})"
                                             "\n"},
  };
  for (const auto& [input, output] : cases) EXPECT_EQ(serve(input), output) << input;
}

TEST(McpLineLoop, BatchesAnswerAsOneArray) {
  const std::pair<std::string, std::string> cases[] = {
      // JSON-RPC answers an empty batch with one error object.
      {"[]\n",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: empty batch"}})"
       "\n"},
      {"[" + kInitialized + "," + kInitialized + "]\n", ""},
      {"[1,\"x\",null]\n", ""},
      {"[" + kPing1 + "," + kInitialized + "," + kPing2 + "]\n", "[" + kPong1 + "," + kPong2 + "]\n"},
      {"[" + kInitialized + ",7," + kPing2 + "]\n", "[" + kPong2 + "]\n"},
      // A nested array is an element that is not a request.
      {"[[" + kPing1 + "]]\n", ""},
  };
  for (const auto& [input, output] : cases) EXPECT_EQ(serve(input), output) << input;
}

TEST(McpLineLoop, ParseErrorsAreAnsweredAndTheLoopGoesOn) {
  const std::pair<std::string, std::string> cases[] = {
      {"{", "1 column 2"},
      {kPing1 + kPing2, "1 column 41"},
      {kPing1 + " x", "1 column 42"},
      {"[1,", "1 column 4"},
      {R"({"id":1,"method":"ping",})", "1 column 25"},
      {"\x01", "1 column 1"},
      {"  {\"id\":}  ", "1 column 7"},
  };
  const std::regex reply(
      R"re(\{"jsonrpc":"2\.0","id":null,"error":\{"code":-32700,"message":"Parse error: [^"]+ at line (\d+ column \d+)"\}\})re");
  for (const auto& [line, position] : cases) {
    const std::string out = serve(line + "\n" + kPing1 + "\n");
    const auto first_end = out.find('\n');
    ASSERT_NE(first_end, std::string::npos) << line;
    std::smatch m;
    const std::string first = out.substr(0, first_end);
    ASSERT_TRUE(std::regex_match(first, m, reply)) << first;
    EXPECT_EQ(m[1], position) << line;
    EXPECT_EQ(out.substr(first_end + 1), kPong1 + "\n") << line;
  }
}

// A line that is not UTF-8 ends the loop silently, even when more input follows.
TEST(McpLineLoop, NonUtf8LineEndsTheLoop) {
  const std::string bad_lines[] = {
      "\xff",
      "\x80",
      "\xc0\x80",          // overlong NUL
      "\xe0\x80\xaf",      // overlong slash
      "\xed\xa0\x80",      // surrogate
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xe2\x82",          // cut short
      "{\"id\":3,\"method\":\"\xe2\x82\"}",
  };
  for (const auto& bad : bad_lines) {
    EXPECT_EQ(serve(kPing1 + "\n" + bad + "\n" + kPing2 + "\n"), kPong1 + "\n") << bad;
  }
}

TEST(McpLineLoop, LongestValidSequencesAreAccepted) {
  // U+07FF, U+FFFF, U+10FFFF, U+E000 and a four-byte emoji.
  const std::string id = "\"\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf\xee\x80\x80\xf0\x9f\x98\x80\"";
  EXPECT_EQ(serve(R"({"method":"ping","id":)" + id + "}\n"),
            R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{}})" + "\n");
}

// Replies that cannot be written are dropped; the loop still reads its input to the end.
TEST(McpLineLoop, WriteErrorsAreIgnored) {
  std::string in = kPing1 + "\n" + kPing2 + "\n";
  File fin(fmemopen(in.data(), in.size(), "r"));
  File full(std::fopen("/dev/full", "w"));
  ASSERT_TRUE(fin && full);
  serve_mcp_lines(fin.get(), full.get());
  EXPECT_TRUE(std::feof(fin.get()));
}

}  // namespace
}  // namespace bm::mcp
