#pragma once
// Whole-file access at paths the user chose in a file dialog (export, import): no path rules, no
// temporary file, no folder creation.
#include <filesystem>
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

}  // namespace bm
