/*
 * Implements the typed readers of CommandArgs over a JSON object borrowed from the caller,
 * together with the wording of their errors. Each reader looks its key up through find, then
 * either converts the value or builds an Error whose text names the key and the command. The
 * *_or_null forms treat an absent key and an explicit null alike as an empty optional. Wrong kinds
 * read "invalid type: <found>, expected <kind>" and out-of-range numbers read "invalid value:
 * ...", with the found value worded by unexpected.
 */
#include "lib/commands/command_args.hpp"

#include <limits>

namespace bm {
namespace bj = boost::json;

namespace {

// How the reader names what it found, in the words of its mismatch messages.
std::string unexpected(const bj::value& v) {
  // Scalars carry their value in the wording, so int64 5 gives "integer `5`" and a string is
  // quoted through append_quoted; arrays and objects give only their kind name.
  switch (v.kind()) {
    case bj::kind::null:
      return "null";
    case bj::kind::bool_:
      return std::string("boolean `") + (v.get_bool() ? "true" : "false") + "`";
    case bj::kind::int64:
      return "integer `" + std::to_string(v.get_int64()) + "`";
    case bj::kind::uint64:
      return "integer `" + std::to_string(v.get_uint64()) + "`";
    case bj::kind::double_:
      return "floating point `" + json::format_double(v.get_double()) + "`";
    case bj::kind::string: {
      std::string out = "string ";
      json::append_quoted(out, v.get_string());
      return out;
    }
    case bj::kind::array:
      return "sequence";
    case bj::kind::object:
      return "map";
  }
  return "value";
}

// Used when the kind is right but the number is not, e.g. 300 read as a byte gives "invalid value:
// integer `300`, expected u8".
std::string invalid_value(const bj::value& v, std::string_view expected) {
  return "invalid value: " + unexpected(v) + ", expected " + std::string(expected);
}

// Reads a string, or describes why not.
Result<std::string> as_text(const bj::value& v) {
  if (!v.is_string()) return make_error(describe_type_mismatch(v, "a string"));
  return std::string(v.get_string());
}

}  // namespace

std::string describe_type_mismatch(const bj::value& found, std::string_view expected) {
  return "invalid type: " + unexpected(found) + ", expected " + std::string(expected);
}

// Only a pointer into `args` is kept, so `args` must outlive the reader; a non-object leaves
// object_ null and every key then reads as missing.
CommandArgs::CommandArgs(std::string_view command, const bj::value& args) : command_(command) {
  if (args.is_object()) object_ = &args.get_object();
}

const bj::value* CommandArgs::find(std::string_view key) const {
  if (object_ == nullptr) return nullptr;
  return object_->if_contains(key);
}

Error CommandArgs::missing(std::string_view key) const {
  // The key appears twice in the result, e.g. a missing "id" for load_map gives "invalid args `id`
  // for command `load_map`: command load_map missing required key id".
  return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

Error CommandArgs::invalid(std::string_view key, const std::string& description) const {
  return make_error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + description);
}

Result<std::string> CommandArgs::text(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr) return missing(key);
  auto r = as_text(*v);
  if (!r) return invalid(key, r.error());
  return r;
}

Result<std::optional<std::string>> CommandArgs::text_or_null(std::string_view key) const {
  const bj::value* v = find(key);
  // Absent and null both give an empty optional, but a present non-string such as 5 is still
  // refused.
  if (v == nullptr || v->is_null()) return std::optional<std::string>{};
  auto r = as_text(*v);
  if (!r) return invalid(key, r.error());
  return std::optional<std::string>(std::move(r).value());
}

Result<std::int64_t> CommandArgs::integer(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr) return missing(key);
  // Only integer kinds pass; a floating point value such as 2.0 is refused as a type mismatch even
  // though it is whole.
  if (v->is_int64()) return v->get_int64();
  if (v->is_uint64()) {
    // A uint64 fits only up to 9223372036854775807; 9223372036854775808 is answered as an invalid
    // value rather than wrapping to a negative number.
    if (v->get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(v->get_uint64());
    return invalid(key, invalid_value(*v, "i64"));
  }
  return invalid(key, describe_type_mismatch(*v, "i64"));
}

Result<std::optional<std::int64_t>> CommandArgs::integer_or_null(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<std::int64_t>{};
  // The error from integer already carries the key and command prefix, so it is passed on as is
  // instead of going through invalid a second time.
  auto r = integer(key);
  if (!r) return make_error(r.error());
  return std::optional<std::int64_t>(*r);
}

Result<bj::value> CommandArgs::value(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr) return missing(key);
  return *v;
}

Result<std::optional<bj::value>> CommandArgs::value_or_null(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<bj::value>{};
  return std::optional<bj::value>(*v);
}

// An empty array gives an empty vector; the first element that is not an integer in 0..255 ends
// the reading, with no index in the message.
Result<std::vector<std::uint8_t>> CommandArgs::bytes(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr) return missing(key);
  if (!v->is_array()) return invalid(key, describe_type_mismatch(*v, "a sequence"));
  std::vector<std::uint8_t> out;
  out.reserve(v->get_array().size());
  for (const bj::value& e : v->get_array()) {
    if (e.is_int64() || e.is_uint64()) {
      // int64 and uint64 are checked separately because a negative int64 such as -1 must fail
      // before any cast, where it would otherwise wrap to 255.
      const bool in_range =
          e.is_int64() ? (e.get_int64() >= 0 && e.get_int64() <= 255) : e.get_uint64() <= 255;
      if (!in_range) return invalid(key, invalid_value(e, "u8"));
      out.push_back(static_cast<std::uint8_t>(e.is_int64() ? e.get_int64()
                                                           : static_cast<std::int64_t>(e.get_uint64())));
      continue;
    }
    return invalid(key, describe_type_mismatch(e, "u8"));
  }
  return out;
}

// Each element must be a string; the first one that is not ends the reading with that element's
// mismatch.
Result<std::optional<std::vector<std::string>>> CommandArgs::texts_or_null(std::string_view key) const {
  const bj::value* v = find(key);
  if (v == nullptr || v->is_null()) return std::optional<std::vector<std::string>>{};
  if (!v->is_array()) return invalid(key, describe_type_mismatch(*v, "a sequence"));
  std::vector<std::string> out;
  for (const bj::value& e : v->get_array()) {
    auto r = as_text(e);
    if (!r) return invalid(key, r.error());
    out.push_back(std::move(r).value());
  }
  return std::optional<std::vector<std::string>>(std::move(out));
}

}  // namespace bm
