#pragma once
#include <cstdint>
#include <filesystem>

struct stat;

namespace bm {

// Milliseconds since 1970-01-01 UTC, the unit of every time in files, records and events; 0 for a
// time before 1970.
std::int64_t now_ms();

// A file's modification time in milliseconds; 0 when it cannot be read or lies before 1970.
std::int64_t file_mtime_ms(const std::filesystem::path& path);
// The same from a stat the caller already made.
std::int64_t mtime_ms_of(const struct stat& st);

}  // namespace bm
