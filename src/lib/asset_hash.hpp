#pragma once
// The fixed hash under which the embedded file table is ordered; shared by the build tool that
// writes the table and the program that reads it.
#include <cstdint>
#include <string_view>

namespace bm {

constexpr std::uint64_t asset_hash(std::string_view key) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a, 64 bit
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace bm
