/*
 * Reads one JSON value from the start of a text with Boost's push parser, feeding a handler that
 * builds values on Boost's value stack. Doubles are recomputed from their own text with
 * std::from_chars. read_value feeds the whole text in one call and releases the value only when no
 * error was reported.
 */
#include "platform/json_reader.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace bm::json::detail {
namespace {

// Builds values on Boost's value stack, as its own reader does, except for doubles.
struct ValueBuilder {
  static constexpr std::size_t max_object_size = bj::object::max_size();
  static constexpr std::size_t max_array_size = bj::array::max_size();
  static constexpr std::size_t max_key_size = bj::string::max_size();
  static constexpr std::size_t max_string_size = bj::string::max_size();

  bj::value_stack stack;
  std::string number;  // the text of a number split across calls

  bool on_document_begin(bj::error_code&) { return true; }
  bool on_document_end(bj::error_code&) { return true; }
  bool on_object_begin(bj::error_code&) { return true; }
  // The parser reports the member count n; push_object gathers the n key and value pairs already
  // on the stack into one object.
  bool on_object_end(std::size_t n, bj::error_code&) {
    stack.push_object(n);
    return true;
  }
  bool on_array_begin(bj::error_code&) { return true; }
  bool on_array_end(std::size_t n, bj::error_code&) {
    stack.push_array(n);
    return true;
  }
  bool on_key_part(bj::string_view s, std::size_t, bj::error_code&) {
    stack.push_chars(s);
    return true;
  }
  bool on_key(bj::string_view s, std::size_t, bj::error_code&) {
    stack.push_key(s);
    return true;
  }
  bool on_string_part(bj::string_view s, std::size_t, bj::error_code&) {
    stack.push_chars(s);
    return true;
  }
  bool on_string(bj::string_view s, std::size_t, bj::error_code&) {
    stack.push_string(s);
    return true;
  }
  bool on_number_part(bj::string_view s, bj::error_code&) {
    number.append(s.data(), s.size());
    return true;
  }
  bool on_int64(std::int64_t i, bj::string_view, bj::error_code&) {
    number.clear();
    stack.push_int64(i);
    return true;
  }
  bool on_uint64(std::uint64_t u, bj::string_view, bj::error_code&) {
    number.clear();
    stack.push_uint64(u);
    return true;
  }
  bool on_double(double d, bj::string_view s, bj::error_code&) {
    const char* first = s.data();
    const char* last = first + s.size();
    // When earlier pieces arrived through on_number_part, s holds only the tail, so the full
    // number text is the saved pieces followed by s.
    if (!number.empty()) {
      number.append(s.data(), s.size());
      first = number.data();
      last = first + number.size();
    }
    double exact = 0;
    // Out of range (such as 1e999) keeps the reader's own answer.
    auto [end, ec] = std::from_chars(first, last, exact);
    // end == last makes sure all of the number text was used; number is cleared afterwards so the
    // next number starts fresh.
    if (ec == std::errc() && end == last) d = exact;
    number.clear();
    stack.push_double(d);
    return true;
  }
  bool on_bool(bool b, bj::error_code&) {
    stack.push_bool(b);
    return true;
  }
  bool on_null(bj::error_code&) {
    stack.push_null();
    return true;
  }
  bool on_comment_part(bj::string_view, bj::error_code&) { return true; }
  bool on_comment(bj::string_view, bj::error_code&) { return true; }
};

}  // namespace

ReadOutcome read_value(std::string_view text, const bj::parse_options& options) {
  bj::basic_parser<ValueBuilder> parser(options);
  // The value stack must be reset before anything is pushed onto it.
  parser.handler().stack.reset();
  ReadOutcome out;
  // more=false tells the parser the text is all there is, so a value cut short is an error rather
  // than a wait for more input; the count returned is how far it read.
  out.used = parser.write_some(false, text.data(), text.size(), out.error);
  if (!out.error) out.value = parser.handler().stack.release();
  return out;
}

}  // namespace bm::json::detail
