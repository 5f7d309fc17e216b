#pragma once
// Whole-file access at paths the user chose in a file dialog (export, import): no path rules, no
// temporary file, no folder creation.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace bm {

// Create or truncate, then write. Error: "저장 실패: {}".
Status write_text_file(std::string_view path, std::string_view contents);
Status write_binary_file(std::string_view path, std::span<const unsigned char> bytes);

// The whole file; invalid UTF-8 sequences become U+FFFD. Error: "열기 실패: {}".
Result<std::string> read_text_file(std::string_view path);
Result<std::vector<unsigned char>> read_binary_file(std::string_view path);

// The text of a refused file larger than the reader's limit.
inline constexpr std::string_view kFileTooLarge = "열기 실패: 파일이 너무 큽니다";

// Which bytes of a file to read: `length` bytes from `offset` (fewer at the end, none past it), or
// all from `offset`. A file larger than `max_size` is refused before any byte is read.
struct ReadRange {
  std::int64_t offset = 0;
  std::optional<std::int64_t> length;
  std::optional<std::int64_t> max_size;
};
Result<std::vector<unsigned char>> read_binary_file(std::string_view path, const ReadRange& range);

}  // namespace bm
