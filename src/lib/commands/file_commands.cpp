/*
 * Forwards the page's file reads and writes at arbitrary paths to the store's file access. Writes
 * reply null, text reads reply a string and binary reads reply an array of byte numbers.
 */
#include "lib/commands/file_commands.hpp"

#include "lib/commands/command_reply.hpp"
#include "store/file_access.hpp"

namespace bm {
namespace {

using Text = std::string;
using Bytes = std::vector<std::uint8_t>;

}  // namespace

CommandReply write_text_file_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text path, Text contents) { return reply_null(write_text_file(path, contents)); },
                   a.text("path"), a.text("contents"));
}

CommandReply write_binary_file_command(AppHandle&, const CommandArgs& a) {
  // `bytes` must be an array of integers from 0 to 255, as checked by CommandArgs::bytes.
  return with_args([](Text path, Bytes bytes) { return reply_null(write_binary_file(path, bytes)); },
                   a.text("path"), a.bytes("bytes"));
}

CommandReply read_text_file_command(AppHandle&, const CommandArgs& a) {
  return with_args([](Text path) { return reply_with(read_text_file(path)); }, a.text("path"));
}

CommandReply read_binary_file_command(AppHandle&, const CommandArgs& a) {
  using Number = std::optional<std::int64_t>;
  return with_args(
      [](Text path, Number offset, Number length, Number max_size) -> CommandReply {
        // Without a range the file is read to its end, as a pipe or a file of /proc needs.
        auto bytes = offset || length || max_size
                         ? read_binary_file(path, ReadRange{offset.value_or(0), length, max_size})
                         : read_binary_file(path);
        if (!bytes) return make_error(bytes.error());
        // Bytes travel to the page as an array of numbers.
        boost::json::array out;
        out.reserve(bytes->size());
        // Each byte becomes a number from 0 to 255, so a three-byte file replies as an array of
        // three numbers.
        for (unsigned char b : *bytes) out.emplace_back(static_cast<std::int64_t>(b));
        return boost::json::value(std::move(out));
      },
      a.text("path"), a.integer_or_null("offset"), a.integer_or_null("length"),
      a.integer_or_null("maxBytes"));
}

}  // namespace bm
