#pragma once
// The one JSON layer of the program: Boost.JSON values (objects keep insertion order) with our
// own writer, so that files and replies look the same wherever they are written.
#include <boost/json.hpp>

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::json {

namespace bj = boost::json;

// Deepest nesting of arrays and objects read or written. One limit for both directions, so a
// document the program writes can always be read back.
inline constexpr std::size_t kMaxDepth = 2048;

// Compact form: no spaces or line breaks, keys in insertion order, non-ASCII as UTF-8.
std::string compact(const bj::value& v);

// Pretty form for files: two-space indent, one member or element per line, ": " after keys,
// "{}" and "[]" when empty, no trailing newline.
std::string pretty(const bj::value& v);

// Like pretty, but fails (instead of writing) when the value nests deeper than kMaxDepth.
Result<std::string> pretty_checked(const bj::value& v);

// The same for a document held as an object: written as it stands, without a copy into a value.
std::string compact(const bj::object& o);
std::string pretty(const bj::object& o);
// pretty, appended to `out`.
void append_pretty(const bj::object& o, std::string& out);
Result<std::string> pretty_checked(const bj::object& o);
// pretty_checked into `out`, which it replaces: a buffer kept between saves of a large document
// keeps its memory instead of faulting in fresh pages for every save.
Status pretty_checked_into(const bj::object& o, std::string& out);

// Parses exactly one JSON value (white space around it allowed). The error text is the reader's
// description followed by " at line L column C" (both 1-based; the column counts bytes).
Result<bj::value> parse(std::string_view text);

// The one JSON value at the start of the text (white space before it allowed), and the bytes it
// took; what follows is left to the caller. For reading what is whole out of a damaged file.
struct Leading {
  bj::value value;
  std::size_t used = 0;
};
Result<Leading> parse_leading(std::string_view text);

// Like parse, but also refuses an object that names one key twice (the reader would keep only one).
Result<bj::value> parse_strict(std::string_view text);

// Nesting depth of a value: 0 for a scalar, 1 for a flat array or object.
std::size_t depth(const bj::value& v);
std::size_t depth(const bj::object& o);

// Shortest text that reads back as the same double, in the program's number style
// ("1.0", "0.5", "1e20", "1.5e-7").
std::string format_double(double d);

// Appends a JSON string literal (quotes, backslashes and control characters escaped).
void append_quoted(std::string& out, std::string_view s);

}  // namespace bm::json
