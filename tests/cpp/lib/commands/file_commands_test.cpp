/*
 * Checks the raw file commands through the command table: binary contents travel as JSON arrays of
 * byte values and text as JSON strings, for any path under the temporary root. The tests cover
 * round trips, failures on a missing folder, ranged binary reads under a size limit, and the exact
 * argument errors for bytes that are not a sequence of integers from 0 to 255.
 */
#include "lib/commands/file_commands.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "lib/commands/call_command.hpp"
#include "lib/fake_app.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

using testing::call_command;
using testing::FakeApp;
using testing::TempEnv;

// Builds an argument object whose path member is the path JSON-encoded, so quotes and backslashes
// are escaped; a non-empty rest is appended after a comma as further members. For example a rest
// of "bytes":[] gives {"path":"…","bytes":[]}.
std::string args_at(const std::filesystem::path& p, std::string_view rest = "") {
  std::string out = R"({"path":)" + json::compact(boost::json::value(p.string()));
  if (!rest.empty()) out += "," + std::string(rest);
  return out + "}";
}

TEST(FileCommands, BytesAndTextsRoundTripAsTheyAre) {
  TempEnv env;
  FakeApp app;
  const auto bin = env.root() / "a.bin";
  EXPECT_EQ(call_command(app, "write_binary_file", args_at(bin, R"("bytes":[0,255,7])")), "null");
  EXPECT_EQ(call_command(app, "read_binary_file", args_at(bin)), "[0,255,7]");
  // An empty array writes an empty file, which reads back as [].
  EXPECT_EQ(call_command(app, "write_binary_file", args_at(bin, R"("bytes":[])")), "null");
  EXPECT_EQ(call_command(app, "read_binary_file", args_at(bin)), "[]");

  const auto txt = env.root() / "a.md";
  EXPECT_EQ(call_command(app, "write_text_file", args_at(txt, R"("contents":"긴 내용입니다")")), "null");
  // The shorter second write replaces the whole file, so no tail of the longer text survives.
  EXPECT_EQ(call_command(app, "write_text_file", args_at(txt, R"("contents":"짧게")")), "null");
  EXPECT_EQ(call_command(app, "read_text_file", args_at(txt)), R"("짧게")");
  // 0xFF is not valid UTF-8; the text read replaces it with U+FFFD, encoded EF BF BD, instead of
  // failing.
  std::ofstream(txt, std::ios::binary) << "a\xff";
  EXPECT_EQ(call_command(app, "read_text_file", args_at(txt)), "\"a\xEF\xBF\xBD\"");

  // The parent folder does not exist, so the write fails with the save prefix and the read with
  // the open prefix.
  const auto missing = env.root() / "없는 폴더" / "x";
  EXPECT_EQ(call_command(app, "write_text_file", args_at(missing, R"("contents":"")"))
                .rfind("error: 저장 실패: ", 0),
            0u);
  EXPECT_EQ(call_command(app, "read_binary_file", args_at(missing)).rfind("error: 열기 실패: ", 0), 0u);
}

TEST(FileCommands, BinaryReadsTakeARangeAndRefuseAFileOverTheLimitUnread) {
  TempEnv env;
  FakeApp app;
  const auto bin = env.root() / "r.bin";
  // Six bytes, a to f, values 97 to 102.
  std::ofstream(bin, std::ios::binary) << "abcdef";
  // Length is clamped at the file's end, an offset past the end gives an empty array, and a
  // missing length reads to the end; for example offset 2, length 3 gives c, d, e. maxBytes is
  // checked against the whole file size, so a six-byte file is refused at 5 even when the range
  // asked for is one byte.
  const std::pair<const char*, std::string> cases[] = {
      {R"("offset":2,"length":3)", "[99,100,101]"},
      {R"("offset":4,"length":10)", "[101,102]"},
      {R"("offset":9,"length":2)", "[]"},
      {R"("offset":5)", "[102]"},
      {R"("maxBytes":6)", "[97,98,99,100,101,102]"},
      {R"("maxBytes":5)", "error: 열기 실패: 파일이 너무 큽니다"},
      {R"("offset":0,"length":1,"maxBytes":5)", "error: 열기 실패: 파일이 너무 큽니다"},
  };
  for (const auto& [extra, want] : cases)
    EXPECT_EQ(call_command(app, "read_binary_file", args_at(bin, extra)), want) << extra;
}

TEST(FileCommands, BytesOutOfRangeOrOfTheWrongKindAreRefusedBeforeWriting) {
  TempEnv env;
  FakeApp app;
  const auto bin = env.root() / "b.bin";
  const std::string prefix = "error: invalid args `bytes` for command `write_binary_file`: ";
  // Out-of-range integers, non-integers, a base64 string, null and a missing key all fail as
  // argument errors naming bytes.
  const std::pair<const char*, std::string> cases[] = {
      {R"("bytes":[1,256])", prefix + "invalid value: integer `256`, expected u8"},
      {R"("bytes":[-1])", prefix + "invalid value: integer `-1`, expected u8"},
      {R"("bytes":[1.5])", prefix + "invalid type: floating point `1.5`, expected u8"},
      {R"("bytes":["1"])", prefix + "invalid type: string \"1\", expected u8"},
      {R"("bytes":"AQI=")", prefix + "invalid type: string \"AQI=\", expected a sequence"},
      {R"("bytes":null)", prefix + "invalid type: null, expected a sequence"},
      {"", prefix + "command write_binary_file missing required key bytes"},
  };
  for (const auto& [rest, reply] : cases)
    EXPECT_EQ(call_command(app, "write_binary_file", args_at(bin, rest)), reply);
  // None of these reached the body, so the file was never created.
  EXPECT_FALSE(std::filesystem::exists(bin));
  // A missing path is reported the same way for the text write.
  EXPECT_EQ(call_command(app, "write_text_file", R"({"contents":"x"})"),
            "error: invalid args `path` for command `write_text_file`: command write_text_file missing "
            "required key "
            "path");
}

}  // namespace
}  // namespace bm
