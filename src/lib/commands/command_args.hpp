#pragma once
// Reading one command's arguments from the page's argument object, with the error texts the
// page receives when an argument is missing or has the wrong type.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/result.hpp"

namespace bm {

class CommandArgs {
 public:
  // `args` need not be an object: anything else reads as an object without keys.
  CommandArgs(std::string_view command, const boost::json::value& args);

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> text_or_null(std::string_view key) const;
  Result<std::int64_t> integer(std::string_view key) const;
  Result<std::optional<std::int64_t>> integer_or_null(std::string_view key) const;
  Result<boost::json::value> value(std::string_view key) const;
  Result<std::optional<boost::json::value>> value_or_null(std::string_view key) const;
  Result<std::vector<std::uint8_t>> bytes(std::string_view key) const;
  Result<std::optional<std::vector<std::string>>> texts_or_null(std::string_view key) const;

  // The argument error of a value the command's own decoder refused (`description` says why).
  Error invalid(std::string_view key, const std::string& description) const;

 private:
  // The value under `key`; nullptr when the key is missing.
  const boost::json::value* find(std::string_view key) const;
  Error missing(std::string_view key) const;

  std::string command_;
  const boost::json::object* object_ = nullptr;
};

// Runs `fn` with the values of argument readings given in table order, or answers with the first
// reading that failed (reading has no side effects, so reading all first changes nothing):
//   return with_args([&](std::string id, std::int64_t ts) { ... }, a.text("id"), a.integer("ts"));
template <typename Fn, typename... T>
auto with_args(Fn&& fn, Result<T>... readings) -> decltype(fn(std::move(readings).value()...)) {
  const std::string* failed = nullptr;
  ((failed == nullptr && !readings ? (failed = &readings.error(), 0) : 0), ...);
  if (failed != nullptr) return make_error(*failed);
  return fn(std::move(readings).value()...);
}

// The reader's wording of a value that is not of the expected kind, e.g.
// "invalid type: floating point `1.5`, expected i64".
std::string describe_type_mismatch(const boost::json::value& found, std::string_view expected);

}  // namespace bm
