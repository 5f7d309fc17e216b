#pragma once
// Whole-file reads and writes. Every file the program owns is replaced through its own temporary
// file beside the target, flushed to disk, then renamed over the target.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm {

enum class FileMode {
  shared,   // 0666 less the umask, like any document
  private_  // 0600: files that hold secrets (settings with API keys)
};

// Which file a path names and which state of it: two reads of a path see the same content when
// their identities are equal. A replacement by rename changes the inode, a write in place the
// size, the modification time or the change time (nanoseconds: two writes in one second differ).
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// How long after a file's last change a later change can still leave its identity as it was: one
// tick of the clock that stamped its times. A file system that keeps sub-second times (ext4, btrfs,
// XFS, tmpfs, NTFS, exFAT) stamps from a clock ticking every few milliseconds (Linux's coarse clock
// at most 10, a Windows server's about 16) at a grain of at most 10 ms (exFAT); the others keep
// whole seconds, FAT two. So a file whose times carry a sub-second part gets a tenth of a second,
// room for a late tick, and any other file two seconds (on a fine file system both times fall on a
// whole second by chance alone, and then the wait is only longer than needed).
inline constexpr std::int64_t kFineTimestampTickNs = 100'000'000;
inline constexpr std::int64_t kWholeSecondTimestampTickNs = 2'000'000'000;
std::int64_t timestamp_tick_ns(const FileIdentity& file);

// Whether every change to the file after `looked_at_ns` (the system clock in ns since 1970, read
// before the identity was taken) gives it another identity: its last change lies more than `tick_ns`
// before that moment. Until then a change in the same tick can keep size and times, and only the
// bytes tell it.
bool identity_settled(const FileIdentity& file, std::int64_t looked_at_ns, std::int64_t tick_ns);
inline bool identity_settled(const FileIdentity& file, std::int64_t looked_at_ns) {
  return identity_settled(file, looked_at_ns, timestamp_tick_ns(file));
}

// What a write left at its path: the file, and a digest of the bytes written.
struct WrittenFile {
  FileIdentity identity;
  std::uint64_t digest = 0;
};

// A fast 64-bit digest of file content (XXH3), to tell whether a file still holds bytes seen before.
// Not for secrets: anyone can make two contents with one digest. Kept in memory only, never stored.
std::uint64_t content_digest(std::string_view bytes);

// A file's content as this process read or wrote it: its modification time (ms) and the digest of
// its bytes. File times are coarse (a whole second on some file systems), so two different
// contents can share a time: content is the same only when the digests are equal too.
struct SeenFile {
  std::int64_t mtime_ms = 0;
  std::uint64_t digest = 0;
  bool operator==(const SeenFile&) const = default;
};

// Reads the file into `bytes` and tells what it holds; nothing when it cannot be read. The time is
// read before the bytes: a write landing between the two leaves the time older than the content,
// which can only make the content look changed later, never a change look like none.
std::optional<SeenFile> read_seen_file(const std::filesystem::path& path, std::string& bytes);
// The same without keeping the bytes.
std::optional<SeenFile> seen_file(const std::filesystem::path& path);

// The content digest of the regular file's bytes, read in small pieces (no buffer the size of the
// file); nothing when it cannot be read.
std::optional<std::uint64_t> file_digest(const std::filesystem::path& path);

FileIdentity file_identity_of(const struct stat& st);
// The identity of the regular file at the path, or nothing (missing, not a regular file).
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// The whole file; the error is the system's error text.
Result<std::string> read_file(const std::filesystem::path& path);
// The same into `out`, which it replaces; its memory is kept for the next read (on an error `out`
// holds anything).
Status read_file_into(const std::filesystem::path& path, std::string& out);

// A fresh temporary name beside the target: the target's stem, a random part and the extension
// "tmp~" (so no listing of maps, versions or trash ever shows it).
std::filesystem::path temp_path_for(const std::filesystem::path& target);

// Whether a file name has exactly the form temp_path_for gives: `<stem>.<12 hex digits>.tmp~`.
bool is_temp_file_name(std::string_view name);

// Removes the regular files of the folder (not its subfolders) whose names have the temporary
// form and whose modification time is more than `age_ms` before `now_ms`: leftovers of saves that
// were killed between creating the temporary file and the rename. Failures are ignored.
void remove_stale_temp_files(const std::filesystem::path& folder, std::int64_t now_ms, std::int64_t age_ms);

// Writes the bytes to a new temporary file, flushes it and renames it over the path. On failure the
// temporary file is removed, the target is untouched and the error is the system's error text. An
// existing file this process may not write is refused with the error a write would have given.
// `written`, when given, receives the identity of the file written before the rename (the rename
// keeps its device, inode and size) and the digest of the bytes.
Status replace_file(const std::filesystem::path& path, std::string_view bytes,
                    FileMode mode = FileMode::shared, WrittenFile* written = nullptr);

// replace_file with the save error "저장 실패: {}".
Status atomic_write(const std::filesystem::path& path, std::string_view bytes,
                    FileMode mode = FileMode::shared, WrittenFile* written = nullptr);

// Creates the folder and its missing parents with the given mode (subject to the umask for the
// parents); an existing folder is left as it is. The error is the system's error text.
Status create_folders(const std::filesystem::path& path, mode_t mode = 0777);

// Renames without ever replacing an existing target. Returns 0, or the error number (EEXIST when
// the target exists).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives a damaged file a second name beside it, `<name>.damaged-<UTC time>` (with "-2", "-3"...
// when that name is taken), readable by the user alone, before a write replaces the first: what
// could not be read is not lost. Returns the second name.
Result<std::filesystem::path> keep_damaged(const std::filesystem::path& file);

}  // namespace bm
