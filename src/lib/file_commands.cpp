/*
 * Command handlers that read and write files at paths the page gives, passing text or bytes to the
 * store's file functions; any argument error is returned before a file is touched.
 */
#include "lib/file_commands.hpp"

#include "lib/command_reply.hpp"
#include "store/file_access.hpp"

namespace bm {

CommandReply write_text_file_command(AppHandle&, const CommandArgs& a) {
  auto path = a.text("path");
  if (!path) return make_error(path.error());
  auto contents = a.text("contents");
  if (!contents) return make_error(contents.error());
  return reply_null(write_text_file(*path, *contents));
}

CommandReply write_binary_file_command(AppHandle&, const CommandArgs& a) {
  auto path = a.text("path");
  if (!path) return make_error(path.error());
  auto bytes = a.bytes("bytes");
  if (!bytes) return make_error(bytes.error());
  return reply_null(write_binary_file(*path, *bytes));
}

CommandReply read_text_file_command(AppHandle&, const CommandArgs& a) {
  auto path = a.text("path");
  if (!path) return make_error(path.error());
  return reply_with(read_text_file(*path));
}

CommandReply read_binary_file_command(AppHandle&, const CommandArgs& a) {
  auto path = a.text("path");
  if (!path) return make_error(path.error());
  auto bytes = read_binary_file(*path);
  if (!bytes) return make_error(bytes.error());
  // Bytes go back as a JSON array with one integer from 0 to 255 per byte, reserved up front to
  // the file's size.
  boost::json::array out;
  out.reserve(bytes->size());
  for (unsigned char b : *bytes) out.emplace_back(static_cast<std::int64_t>(b));
  return boost::json::value(std::move(out));
}

}  // namespace bm
