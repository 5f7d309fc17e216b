#include "platform/json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace bm::json {
namespace {

TEST(JsonWriter, PrettyFollowsTheFileConventions) {
  auto v = parse(R"({"b":1,"a":[],"c":{},"d":[1,{"x":"é\"\\\n\u0001/"}],"e":null,"f":true})").value();
  EXPECT_EQ(pretty(v),
            "{\n"
            "  \"b\": 1,\n"
            "  \"a\": [],\n"
            "  \"c\": {},\n"
            "  \"d\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": \"é\\\"\\\\\\n\\u0001/\"\n"
            "    }\n"
            "  ],\n"
            "  \"e\": null,\n"
            "  \"f\": true\n"
            "}");
}

TEST(JsonWriter, CompactHasNoSpacesAndKeepsUtf8) {
  auto v = parse(R"({ "name" : "브렐로마시", "list" : [ 1 , -2 , 18446744073709551615 ] })").value();
  EXPECT_EQ(compact(v), R"({"name":"브렐로마시","list":[1,-2,18446744073709551615]})");
}

// Every byte value at every place of a text whose plain runs are passed over eight bytes at a time,
// beside UTF-8 and ASCII: escaped exactly when it is a control character, a quote or a backslash.
TEST(JsonWriter, QuotingEscapesEveryByteWhereverItFalls) {
  const std::string plain = "é가 plain text~";  // 17 bytes, none escaped, some above 0x7F
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    std::string escaped(1, c);
    if (c == '"' || c == '\\')
      escaped = std::string("\\") + c;
    else if (c == '\n')
      escaped = "\\n";
    else if (c == '\t')
      escaped = "\\t";
    else if (c == '\r')
      escaped = "\\r";
    else if (c == '\b')
      escaped = "\\b";
    else if (c == '\f')
      escaped = "\\f";
    else if (b < 0x20)
      escaped = "\\u00" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 0xF];
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + c + plain.substr(at);
      std::string out = "[";  // appended after what the output holds
      append_quoted(out, text);
      ASSERT_EQ(out, "[\"" + plain.substr(0, at) + escaped + plain.substr(at) + "\"")
          << "byte " << b << " at " << at;
    }
  }
  std::string out;
  append_quoted(out, "\"\"\"\"\"\"\"\"\n");
  EXPECT_EQ(out, R"("\"\"\"\"\"\"\"\"\n")");
  // Texts of escapes only, far more than the room made at first: the output grows as it goes.
  for (const std::size_t n : {std::size_t{7}, std::size_t{1000}, std::size_t{100'003}}) {
    std::string expected = "\"";
    for (std::size_t k = 0; k < n; ++k) expected += "\\u0001";
    out.clear();
    append_quoted(out, std::string(n, '\x01'));
    EXPECT_EQ(out, expected + "\"") << n;
  }
}

TEST(JsonWriter, DoublesUseShortestRoundTripForm) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},   {0.5, "0.5"},   {-2.25, "-2.25"},   {0.1, "0.1"},       {1e15, "1000000000000000.0"},
      {1e16, "1e16"}, {1e20, "1e20"}, {1.5e-7, "1.5e-7"}, {0.0001, "0.0001"}, {123.456, "123.456"},
      {0.0, "0.0"},
  };
  for (const auto& [d, text] : cases) {
    EXPECT_EQ(format_double(d), text) << d;
    EXPECT_EQ(std::stod(format_double(d)), d);
  }
}

TEST(JsonReader, ErrorsEndWithLineAndColumn) {
  const std::pair<const char*, const char*> cases[] = {
      {"{", " at line 1 column 2"},
      {"{\n  \"a\": ,\n}", " at line 2 column 8"},
      {"{} {}", " at line 1 column 4"},
      {"[1] x", " at line 1 column 5"},
  };
  for (const auto& [text, suffix] : cases) {
    auto r = parse(text);
    ASSERT_FALSE(r.ok()) << text;
    const std::string& e = r.error();
    ASSERT_GE(e.size(), std::string(suffix).size());
    EXPECT_EQ(e.substr(e.size() - std::string(suffix).size()), suffix) << e;
  }
}

TEST(JsonReader, AcceptsWhiteSpaceAroundOneValue) {
  EXPECT_TRUE(parse("  \t{\"a\":1}\r\n ").ok());
  EXPECT_TRUE(parse("\"text\"").ok());
}

TEST(JsonReader, DepthLimitIsTheSameForReadingAndWriting) {
  std::string deep_ok(kMaxDepth, '['), deep_bad(kMaxDepth + 1, '[');
  deep_ok += std::string(kMaxDepth, ']');
  deep_bad += std::string(kMaxDepth + 1, ']');
  auto ok = parse(deep_ok);
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(depth(*ok), kMaxDepth);
  EXPECT_TRUE(pretty_checked(*ok).ok());
  EXPECT_FALSE(parse(deep_bad).ok());

  bj::value v = bj::array{};
  bj::value* inner = &v;
  for (std::size_t i = 0; i < kMaxDepth; ++i) {
    inner->as_array().push_back(bj::array{});
    inner = &inner->as_array().back();
  }
  EXPECT_FALSE(pretty_checked(v).ok());
}

// Every double written in its shortest form reads back as the same double, so loading and saving a
// map never nudges its numbers.
TEST(JsonReader, DoublesReadBackExactly) {
  const std::pair<const char*, double> cases[] = {
      {"-957951.5431665459", -957951.5431665459},
      {"123.45678901234567", 123.45678901234567},
      {"1e999", HUGE_VAL},
      {"-0.0", -0.0},
      {"18446744073709551616", 18446744073709551616.0},
  };
  for (const auto& [text, expected] : cases) {
    auto r = parse(std::string("[") + text + "]");
    ASSERT_TRUE(r.ok()) << text;
    const bj::value& v = r->as_array()[0];
    ASSERT_TRUE(v.is_double()) << text;
    EXPECT_EQ(v.get_double(), expected) << text;
    EXPECT_EQ(std::signbit(v.get_double()), std::signbit(expected)) << text;
  }

  std::mt19937_64 bits(42);
  std::string text = "[";
  std::vector<double> written;
  for (int i = 0; i < 20000; ++i) {
    double d = std::bit_cast<double>(bits());
    if (!std::isfinite(d)) continue;
    if (i % 2) d = std::ldexp(static_cast<double>(bits() >> 11), -static_cast<int>(bits() % 60));
    written.push_back(d);
    text += (written.size() > 1 ? "," : "") + format_double(d);
  }
  auto r = parse(text + "]");
  ASSERT_TRUE(r.ok()) << r.error();
  const bj::array& read = r->as_array();
  ASSERT_EQ(read.size(), written.size());
  int off = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const double got = read[i].is_double() ? read[i].get_double() : read[i].to_number<double>();
    if (got != written[i] && off++ < 5) ADD_FAILURE() << format_double(written[i]) << " read as " << got;
  }
  EXPECT_EQ(off, 0);
}

TEST(JsonReader, StrictReadingRefusesDuplicateKeys) {
  EXPECT_FALSE(parse_strict(R"({"a":1,"b":{"c":1,"c":2}})").ok());
  EXPECT_FALSE(parse_strict(R"({"a":1,"\u0061":2})").ok());
  EXPECT_TRUE(parse_strict(R"({"a":{"a":1},"b":[{"a":1},{"a":2}],"s":"{\"a\":1,\"a\":1}"})").ok());
}

// Removing a key moves the last key into its place; files keep that order.
TEST(JsonObject, EraseMovesTheLastKeyIntoTheGap) {
  auto v = parse(R"({"a":1,"b":2,"c":3,"d":4})").value();
  v.as_object().erase("b");
  EXPECT_EQ(compact(v), R"({"a":1,"d":4,"c":3})");
  v.as_object()["a"] = 9;  // setting a present key keeps its place
  v.as_object()["e"] = 5;  // a new key goes to the end
  EXPECT_EQ(compact(v), R"({"a":9,"d":4,"c":3,"e":5})");
}

}  // namespace
}  // namespace bm::json
