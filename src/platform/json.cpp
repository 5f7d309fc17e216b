#include "platform/json.hpp"

#include "platform/json_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

namespace bm::json {
namespace {

void append_number(std::string& out, const bj::value& v) {
  char buf[32];
  if (v.is_int64()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v.get_int64());
    out.append(buf, r.ptr);
  } else if (v.is_uint64()) {
    auto r = std::to_chars(buf, buf + sizeof buf, v.get_uint64());
    out.append(buf, r.ptr);
  } else {
    out += format_double(v.get_double());
  }
}

// Iterative writer: an explicit stack keeps deep documents from exhausting the thread's stack.
// Frames point at the containers themselves, so that a document held as an object is written
// without first being copied into a value.
struct Frame {
  const bj::object* object;  // exactly one of the two is set
  const bj::array* array;
  std::size_t index;
};

class Writer {
 public:
  // Containers nested deeper than `max_depth` stop the writing (see `too_deep`). Appends to `out`.
  Writer(bool indent, std::size_t max_depth, std::string& out)
      : indent_(indent), max_depth_(max_depth), out_(out) {}

  bool too_deep() const { return too_deep_; }

  void open(const bj::object& o) {
    if (!enter()) return;
    if (o.empty()) {
      out_ += "{}";
    } else {
      out_.push_back('{');
      stack_.push_back({&o, nullptr, 0});
    }
  }

  void open(const bj::array& a) {
    if (!enter()) return;
    if (a.empty()) {
      out_ += "[]";
    } else {
      out_.push_back('[');
      stack_.push_back({nullptr, &a, 0});
    }
  }

  // Writes a scalar, or opens a container and pushes it; run() writes what the stack holds.
  void value(const bj::value& v) {
    switch (v.kind()) {
      case bj::kind::null:
        out_ += "null";
        break;
      case bj::kind::bool_:
        out_ += v.get_bool() ? "true" : "false";
        break;
      case bj::kind::int64:
      case bj::kind::uint64:
      case bj::kind::double_:
        append_number(out_, v);
        break;
      case bj::kind::string:
        append_quoted(out_, v.get_string());
        break;
      case bj::kind::array:
        open(v.get_array());
        break;
      case bj::kind::object:
        open(v.get_object());
        break;
    }
  }

  void run() {
    while (!stack_.empty() && !too_deep_) {
      Frame& f = stack_.back();
      const std::size_t level = stack_.size();
      const std::size_t size = f.array != nullptr ? f.array->size() : f.object->size();
      if (f.index == size) {
        const char close = f.array != nullptr ? ']' : '}';
        stack_.pop_back();
        newline(level - 1);
        out_.push_back(close);
        continue;
      }
      if (f.index > 0) out_.push_back(',');
      newline(level);
      if (f.array != nullptr) {
        value((*f.array)[f.index++]);  // may grow the stack: f is not used after this
      } else {
        const auto& kv = *(f.object->begin() + static_cast<std::ptrdiff_t>(f.index++));
        append_quoted(out_, kv.key());
        out_ += indent_ ? std::string_view(": ") : std::string_view(":");
        value(kv.value());
      }
    }
  }

 private:
  // Whether a container may open at the next level; empty ones count, as in `depth`.
  bool enter() {
    if (stack_.size() + 1 > max_depth_) too_deep_ = true;
    return !too_deep_;
  }

  void newline(std::size_t level) {
    if (!indent_) return;
    out_.push_back('\n');
    out_.append(level * 2, ' ');
  }

  bool indent_;
  std::size_t max_depth_;
  bool too_deep_ = false;
  std::string& out_;
  std::vector<Frame> stack_;
};

constexpr std::size_t kNoDepthLimit = SIZE_MAX;

void start(Writer& w, const bj::value& root) { w.value(root); }
void start(Writer& w, const bj::object& root) { w.open(root); }

template <typename Root>
std::string write(const Root& root, bool indent) {
  std::string out;
  Writer w(indent, kNoDepthLimit, out);
  start(w, root);
  w.run();
  return out;
}

template <typename Root>
Status write_checked(const Root& root, std::string& out) {
  out.clear();
  Writer w(true, kMaxDepth, out);
  start(w, root);
  w.run();
  if (w.too_deep()) return make_error("JSON nesting deeper than " + std::to_string(kMaxDepth));
  return {};
}

template <typename Root>
Result<std::string> write_checked(const Root& root) {
  std::string out;
  if (Status s = write_checked(root, out); !s) return make_error(s.error());
  return out;
}

// Line and column (1-based, bytes) of a byte offset.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

bj::parse_options reader_options() {
  bj::parse_options opt;
  opt.max_depth = kMaxDepth;
  return opt;
}

// Finds an object that names a key twice, walking without recursion.
bool has_duplicate_keys_in(std::string_view text) {
  // The reader merges duplicates, so the check runs on the text: a small tokenizer that tracks one
  // key set per open object. The text is already known to be valid JSON.
  std::vector<std::set<std::string>> objects;
  std::vector<bool> is_object;
  std::vector<bool> expecting_key;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '{') {
      objects.emplace_back();
      is_object.push_back(true);
      expecting_key.push_back(true);
      ++i;
    } else if (c == '[') {
      is_object.push_back(false);
      expecting_key.push_back(false);
      ++i;
    } else if (c == '}' || c == ']') {
      if (!is_object.empty()) {
        if (is_object.back()) objects.pop_back();
        is_object.pop_back();
        expecting_key.pop_back();
      }
      ++i;
    } else if (c == ',') {
      if (!is_object.empty() && is_object.back()) expecting_key.back() = true;
      ++i;
    } else if (c == '"') {
      std::size_t j = i + 1;
      std::string raw;
      while (j < n && text[j] != '"') {
        if (text[j] == '\\' && j + 1 < n) {
          raw.push_back(text[j]);
          ++j;
        }
        raw.push_back(text[j]);
        ++j;
      }
      if (!is_object.empty() && is_object.back() && expecting_key.back()) {
        // Compare decoded keys, so "a" and "\u0061" count as one key.
        auto decoded = bj::parse("\"" + raw + "\"");
        std::string key(decoded.as_string());
        if (!objects.back().insert(std::move(key)).second) return true;
        expecting_key.back() = false;
      }
      i = j + 1;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

std::string format_double(double d) {
  if (!std::isfinite(d)) return "null";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  // Shortest round-trip digits and exponent, then laid out like the usual JSON writers do.
  char sci[40];
  auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
  std::string_view s(sci, static_cast<std::size_t>(r.ptr - sci));
  std::string out;
  if (s.front() == '-') {
    out.push_back('-');
    s.remove_prefix(1);
  }
  const auto epos = s.find('e');
  std::string digits;
  for (char ch : s.substr(0, epos))
    if (ch != '.') digits.push_back(ch);
  int exp10 = 0;
  std::from_chars(s.data() + epos + 1 + (s[epos + 1] == '+' ? 1 : 0), s.data() + s.size(), exp10);
  const int length = static_cast<int>(digits.size());
  const int k = exp10 - length + 1;  // value = digits * 10^k
  const int kk = length + k;         // position of the decimal point
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (length > 1) {
      out.push_back('.');
      out += digits.substr(1);
    }
    out.push_back('e');
    out += std::to_string(kk - 1);
  }
  return out;
}

namespace {

// What each byte becomes inside a string literal: 0 for itself, else the letter after the
// backslash ('u' for the \u00XX form of the other control characters).
constexpr std::array<char, 256> kEscapeLetter = [] {
  std::array<char, 256> t{};
  for (std::size_t c = 0; c < 0x20; ++c) t[c] = 'u';
  t['"'] = '"';
  t['\\'] = '\\';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  return t;
}();

}  // namespace

namespace {

// Whether any of the eight bytes needs an escape (below 0x20, a quote or a backslash), by the usual
// word-at-a-time tests for a zero byte and for a byte below a bound; exact for "any".
bool any_escape_in(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto has_zero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  return (((w - kOnes * 0x20) & ~w & kHighs) | has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\'))) !=
         0;
}

}  // namespace

void append_quoted(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  // One pass into room sized for the text and a few escapes, grown when the escapes need more:
  // replies and files carry megabytes of text (a whole pretty-printed map inside a reply line),
  // and growing the string piece by piece at every escape cost more than the escaping itself.
  // Runs of eight plain bytes are copied whole; the outline in a reply has one line break in some
  // fifty bytes.
  constexpr std::size_t kWorstWord = 8 * 6;  // eight control characters as \u00XX
  const char* const data = s.data();
  const std::size_t size = s.size();
  const std::size_t at = out.size();
  out.resize(at + size + size / 8 + kWorstWord + 2);
  char* p = out.data() + at;
  char* room_end = out.data() + out.size();
  const auto make_room = [&] {
    if (static_cast<std::size_t>(room_end - p) >= kWorstWord + 1) return;
    const auto used = static_cast<std::size_t>(p - out.data());
    out.resize(out.size() + (out.size() - at) / 2 + kWorstWord);
    p = out.data() + used;
    room_end = out.data() + out.size();
  };
  const auto put = [&p](char c) {
    const auto byte = static_cast<unsigned char>(c);
    const char letter = kEscapeLetter[byte];
    if (letter == 0) {
      *p++ = c;
      return;
    }
    *p++ = '\\';
    *p++ = letter;
    if (letter == 'u') {
      *p++ = '0';
      *p++ = '0';
      *p++ = hex[byte >> 4];
      *p++ = hex[byte & 0xF];
    }
  };
  *p++ = '"';
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    make_room();
    if (any_escape_in(data + i)) {
      for (std::size_t j = i; j < i + 8; ++j) put(data[j]);
    } else {
      std::memcpy(p, data + i, 8);
      p += 8;
    }
  }
  make_room();
  for (; i < size; ++i) put(data[i]);
  *p++ = '"';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string compact(const bj::value& v) { return write(v, false); }
std::string pretty(const bj::value& v) { return write(v, true); }
std::string compact(const bj::object& o) { return write(o, false); }
std::string pretty(const bj::object& o) { return write(o, true); }
void append_pretty(const bj::object& o, std::string& out) {
  Writer w(true, kNoDepthLimit, out);
  w.open(o);
  w.run();
}

// One walk: the depth is checked while writing.
Result<std::string> pretty_checked(const bj::value& v) { return write_checked(v); }
Result<std::string> pretty_checked(const bj::object& o) { return write_checked(o); }
Status pretty_checked_into(const bj::object& o, std::string& out) { return write_checked(o, out); }

namespace {

// Deepest nesting below the values given (each at depth d), walking without recursion.
std::size_t deepest_below(std::vector<std::pair<const bj::value*, std::size_t>> todo) {
  std::size_t deepest = 0;
  while (!todo.empty()) {
    auto [v, d] = todo.back();
    todo.pop_back();
    if (v->is_array()) {
      deepest = std::max(deepest, d + 1);
      for (const auto& e : v->get_array()) todo.push_back({&e, d + 1});
    } else if (v->is_object()) {
      deepest = std::max(deepest, d + 1);
      for (const auto& kv : v->get_object()) todo.push_back({&kv.value(), d + 1});
    }
  }
  return deepest;
}

}  // namespace

std::size_t depth(const bj::value& root) { return deepest_below({{&root, 0}}); }

std::size_t depth(const bj::object& root) {
  std::vector<std::pair<const bj::value*, std::size_t>> members;
  members.reserve(root.size());
  for (const auto& kv : root) members.push_back({&kv.value(), 1});
  return std::max<std::size_t>(1, deepest_below(std::move(members)));
}

Result<bj::value> parse(std::string_view text) {
  auto [value, ec, used] = detail::read_value(text, reader_options());
  if (!ec) {
    // Anything but white space after the value is an error.
    std::size_t rest = used;
    while (rest < text.size() &&
           (text[rest] == ' ' || text[rest] == '\t' || text[rest] == '\n' || text[rest] == '\r'))
      ++rest;
    if (rest < text.size()) {
      auto [line, column] = line_column(text, rest);
      return make_error("trailing characters at line " + std::to_string(line) + " column " +
                        std::to_string(column));
    }
    return std::move(value);
  }
  auto [line, column] = line_column(text, used);
  return make_error(ec.message() + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

Result<Leading> parse_leading(std::string_view text) {
  auto [value, ec, used] = detail::read_value(text, reader_options());
  if (ec) {
    auto [line, column] = line_column(text, used);
    return make_error(ec.message() + " at line " + std::to_string(line) + " column " +
                      std::to_string(column));
  }
  return Leading{std::move(value), used};
}

Result<bj::value> parse_strict(std::string_view text) {
  auto v = parse(text);
  if (!v) return v;
  if (has_duplicate_keys_in(text)) return make_error("duplicate key in object");
  return v;
}

}  // namespace bm::json
