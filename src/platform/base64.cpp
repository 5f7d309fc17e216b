/*
 * Decodes base64 by shifting six bits per symbol into an accumulator and emitting three bytes for
 * each full group of four. Trailing '=' symbols are counted first and kept out of the loop, and a
 * short final group is checked for stray bits.
 */
#include "platform/base64.hpp"

namespace bm::base64 {
namespace {

int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // '=' also maps to -1, so padding anywhere but the end is reported as a bad symbol.
  return -1;
}

}  // namespace

Result<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0)
    return make_error("base64 길이가 올바르지 않습니다 (" + std::to_string(text.size()) + ")");
  std::size_t padding = 0;
  // The length check guarantees at least four symbols here, so text[size - 2] exists; "QQ==" gives
  // padding 2 and data_end 2.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  const std::size_t data_end = text.size() - padding;
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < data_end; ++i) {
    int v = value_of(text[i]);
    if (v < 0) {
      return make_error("base64 에 쓸 수 없는 문자가 있습니다 (위치 " + std::to_string(i) + ")");
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>((bits >> 16) & 0xFF);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // The last group: 2 symbols give one byte, 3 give two; the unused low bits must be zero.
  if (count == 2) {
    // "QQ": 16 and 16 give bits 0x410, the low four bits are zero, and the byte is 0x410 >> 4 =
    // 0x41.
    if ((bits & 0xF) != 0) return make_error("base64 끝부분이 올바르지 않습니다");
    out += static_cast<char>((bits >> 4) & 0xFF);
  } else if (count == 3) {
    // Three symbols hold 18 bits: two bytes plus two unused low bits.
    if ((bits & 0x3) != 0) return make_error("base64 끝부분이 올바르지 않습니다");
    out += static_cast<char>((bits >> 10) & 0xFF);
    out += static_cast<char>((bits >> 2) & 0xFF);
  }
  return out;
}

}  // namespace bm::base64
