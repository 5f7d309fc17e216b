#pragma once
// The page's files, compressed with Brotli at build time and carried inside the executable.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm {

struct EmbeddedFile {
  std::string_view key;  // absolute path beginning with "/"
  std::uint64_t hash;    // asset_hash(key); the table is sorted by it
  const unsigned char* data;
  std::size_t size;
};

// The table generated from the page build (linked into the executable only).
std::span<const EmbeddedFile> embedded_files();

struct ServedFile {
  std::string key;         // the entry that answered
  std::string media_type;  // from the key's extension
  std::string bytes;       // decompressed, new on every request
};

// Finds the entry for a key (exact match) in a table sorted by hash.
const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> table, std::string_view key);

// Answers a request path of the page: "" and "/" mean the start page; a missing key is tried with
// ".html", then "/index.html" appended, then the start page itself. Fails with
// "asset not found: " + path when none exists or the entry cannot be decompressed.
Result<ServedFile> serve_embedded(std::span<const EmbeddedFile> table, std::string_view path);

// Media type for a key's extension.
std::string media_type_for(std::string_view key);

}  // namespace bm
