#include "store/file_io.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/clock.hpp"
#include "platform/os_error.hpp"
#include "platform/random.hpp"

// Compiled in here: no library to load at start.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace bm {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports the outcome (a failed close can mean lost data on some file systems).
  int close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

std::string random_hex(std::size_t bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  unsigned char buf[16];
  secure_random_bytes(std::span<unsigned char>(buf, bytes));
  std::string s;
  for (std::size_t i = 0; i < bytes; ++i) {
    s.push_back(hex[buf[i] >> 4]);
    s.push_back(hex[buf[i] & 0xF]);
  }
  return s;
}

int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::int64_t timestamp_tick_ns(const FileIdentity& file) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  const bool sub_second = file.mtime_ns % kSecond != 0 || file.ctime_ns % kSecond != 0;
  return sub_second ? kFineTimestampTickNs : kWholeSecondTimestampTickNs;
}

bool identity_settled(const FileIdentity& file, std::int64_t looked_at_ns, std::int64_t tick_ns) {
  return std::max(file.mtime_ns, file.ctime_ns) + tick_ns < looked_at_ns;
}

// XXH3 digests a map of tens of megabytes in half the time of std::hash, which every save and
// every look at a recently changed map pays.
std::uint64_t content_digest(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::optional<SeenFile> read_seen_file(const fs::path& path, std::string& bytes) {
  const std::int64_t mtime = file_mtime_ms(path);
  if (!read_file_into(path, bytes)) return std::nullopt;
  return SeenFile{mtime, content_digest(bytes)};
}

std::optional<SeenFile> seen_file(const fs::path& path) {
  const std::int64_t mtime = file_mtime_ms(path);
  const std::optional<std::uint64_t> digest = file_digest(path);
  if (!digest) return std::nullopt;
  return SeenFile{mtime, *digest};
}

FileIdentity file_identity_of(const struct stat& st) {
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  };
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

std::optional<FileIdentity> file_identity(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return file_identity_of(st);
}

namespace {

// Opens the path for reading when it names a regular file: any program can put a named pipe or a
// link to a device into the documents folder, and opening a pipe would block, reading a device
// like /dev/zero would never end. O_NONBLOCK keeps the open of a pipe from waiting for a writer; it
// changes nothing for files.
Status open_regular_file(const fs::path& path, Fd& fd, struct stat& st) {
  fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return make_error(last_os_error());
  if (::fstat(fd.get(), &st) != 0) return make_error(last_os_error());
  if (!S_ISREG(st.st_mode)) return make_error(os_error_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  return {};
}

}  // namespace

std::optional<std::uint64_t> file_digest(const fs::path& path) {
  Fd fd(-1);
  struct stat st {};
  if (!open_regular_file(path, fd, st)) return std::nullopt;
  // Pieces small enough to stay in the processor's cache between the copy and the digest: about
  // half the time of reading the file whole and digesting that.
  constexpr std::size_t kPieceBytes = 256 * 1024;
  const std::unique_ptr<char[]> piece(new char[kPieceBytes]);
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_64bits_reset(&state);
  for (;;) {
    const ssize_t n = ::read(fd.get(), piece.get(), kPieceBytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    XXH3_64bits_update(&state, piece.get(), static_cast<std::size_t>(n));
  }
  return XXH3_64bits_digest(&state);
}

Status read_file_into(const fs::path& path, std::string& out) {
  Fd fd(-1);
  struct stat st {};
  if (Status s = open_regular_file(path, fd, st); !s) return s;
  // Read straight into the string, sized from the metadata; grow only if the file grew meanwhile.
  // Resizing a kept buffer fills only what lies beyond its last size, so a file read again into the
  // buffer it was read into before is not first overwritten with zeros.
  out.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
  std::size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    const ssize_t n = ::read(fd.get(), out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error());
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return {};
}

Result<std::string> read_file(const fs::path& path) {
  std::string out;
  if (Status s = read_file_into(path, out); !s) return make_error(s.error());
  return out;
}

fs::path temp_path_for(const fs::path& target) {
  return target.parent_path() / (target.stem().string() + "." + random_hex(6) + ".tmp~");
}

bool is_temp_file_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp~";
  constexpr std::size_t kRandom = 12;  // random_hex(6)
  if (name.size() < 1 + 1 + kRandom + kSuffix.size() || !name.ends_with(kSuffix)) return false;
  const std::string_view random = name.substr(name.size() - kSuffix.size() - kRandom, kRandom);
  for (char c : random) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return name[name.size() - kSuffix.size() - kRandom - 1] == '.';
}

void remove_stale_temp_files(const fs::path& folder, std::int64_t now_ms, std::int64_t age_ms) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!is_temp_file_name(it->path().filename().string())) continue;
    // lstat: a link of that name is not ours to judge by its target's time.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::int64_t mtime =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    if (now_ms - mtime > age_ms) ::unlink(it->path().c_str());
  }
}

Status replace_file(const fs::path& path, std::string_view bytes, FileMode mode, WrittenFile* written) {
  // A rename replaces a file whatever its mode, so a file the user made read-only would be silently
  // overwritten: refuse it with the error a write into it gives. A missing file is simply created.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return make_error(last_os_error());
  // Each write gets its own temporary file: two processes saving one map at once must never write
  // into the same temporary file, or the rename could publish a mix of both.
  const mode_t perms = mode == FileMode::private_ ? 0600 : 0666;
  fs::path temp;
  int raw = -1;
  for (int attempt = 0; attempt < 8 && raw < 0; ++attempt) {
    temp = temp_path_for(path);
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) return make_error(last_os_error());
  Fd fd(raw);
  int err = write_all(fd.get(), bytes);
  // Flushed before the rename, so a crash never leaves a renamed but empty or partial file.
  if (err == 0 && ::fsync(fd.get()) != 0) err = errno;
  struct stat st {};
  if (err == 0 && written != nullptr) {
    if (::fstat(fd.get(), &st) != 0)
      err = errno;
    else
      *written = WrittenFile{file_identity_of(st), content_digest(bytes)};
  }
  if (fd.close() != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());  // outcome ignored: the error that matters is the one above
    return make_error(os_error_text(err));
  }
  return {};
}

Status atomic_write(const fs::path& path, std::string_view bytes, FileMode mode, WrittenFile* written) {
  Status s = replace_file(path, bytes, mode, written);
  if (!s) return make_error("저장 실패: " + s.error());
  return s;
}

Status create_folders(const fs::path& path, mode_t mode) {
  if (path.empty()) return {};  // an empty folder name stands for the current folder
  fs::path prefix;
  for (const fs::path& part : path) {
    prefix /= part;
    if (part.empty() || part == "/") continue;
    if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return make_error(last_os_error());
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return make_error(last_os_error());
  if (!S_ISDIR(st.st_mode)) return make_error(os_error_text(ENOTDIR));
  return {};
}

int rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a hard link fails when the target exists, like the rename would.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    return err;
  }
  return 0;
}

namespace {

// `settings.json.damaged-20261213-144132` in UTC, with "-2", "-3"... when that name is taken.
fs::path damaged_name(const fs::path& file, std::int64_t ms, int attempt) {
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  fs::path out = file;
  out += ".damaged-";
  out += stamp;
  if (attempt > 1) out += "-" + std::to_string(attempt);
  return out;
}

}  // namespace

// The file never goes missing meanwhile: the MCP server reads the settings at any time.
Result<fs::path> keep_damaged(const fs::path& file) {
  const std::int64_t now = now_ms();
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const fs::path kept = damaged_name(file, now, attempt);
    int err = ::link(file.c_str(), kept.c_str()) == 0 ? 0 : errno;
    if (err != 0 && err != EEXIST) err = rename_no_replace(file, kept);  // no hard links here: move it
    if (err == EEXIST) continue;
    if (err != 0) return make_error(os_error_text(err));
    if (::chmod(kept.c_str(), 0600) != 0) return make_error(last_os_error());
    return kept;
  }
  return make_error(os_error_text(EEXIST));
}

}  // namespace bm
