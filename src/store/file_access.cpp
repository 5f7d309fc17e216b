/*
 * Reads and writes whole files at paths given as text, with each error prefixed for saving or
 * opening. Both writers go through write_whole, which creates or truncates the file in place and
 * writes it in a loop. The whole-file readers share read_whole over read_file, and text reading
 * then replaces invalid UTF-8. The ranged reader opens the file itself, checks its size, clamps
 * the range and reads with pread.
 */
#include "store/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>

#include "platform/os_error.hpp"
#include "platform/utf8.hpp"
#include "store/file_io.hpp"

namespace bm {

namespace {

// A path with a NUL in it would be cut short by the system and name another file.
bool usable(std::string_view path) { return path.find('\0') == std::string_view::npos; }

Status write_whole(std::string_view path, std::string_view bytes) {
  // Checked before building a C string, which would end at the NUL.
  if (!usable(path)) return make_error("저장 실패: " + os_error_text(EINVAL));
  const std::string p(path);
  // Truncation happens here, so a write that fails partway leaves a partial file in place.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return make_error("저장 실패: " + last_os_error());
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno != EINTR) err = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // A close error is reported only when writing succeeded.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return make_error("저장 실패: " + os_error_text(err));
  return {};
}

Result<std::string> read_whole(std::string_view path) {
  if (!usable(path)) return make_error("열기 실패: " + os_error_text(EINVAL));
  auto bytes = read_file(std::string(path));
  if (!bytes) return make_error("열기 실패: " + bytes.error());
  return bytes;
}

}  // namespace

Status write_text_file(std::string_view path, std::string_view contents) {
  return write_whole(path, contents);
}

Status write_binary_file(std::string_view path, std::span<const unsigned char> bytes) {
  return write_whole(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::string> read_text_file(std::string_view path) {
  auto bytes = read_whole(path);
  if (!bytes) return bytes;
  return utf8::lossy(*bytes);
}

Result<std::vector<unsigned char>> read_binary_file(std::string_view path) {
  auto bytes = read_whole(path);
  // Rebuilt as an error of the vector result type.
  if (!bytes) return make_error(bytes.error());
  return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

Result<std::vector<unsigned char>> read_binary_file(std::string_view path, const ReadRange& range) {
  if (!usable(path) || range.offset < 0 || (range.length && *range.length < 0))
    return make_error("열기 실패: " + os_error_text(EINVAL));
  const std::string p(path);
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return make_error("열기 실패: " + last_os_error());
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error("열기 실패: " + last_os_error());
  // The limit applies to the whole file, not to the requested range.
  if (range.max_size && st.st_size > *range.max_size) return make_error(std::string(kFileTooLarge));
  const std::int64_t size = st.st_size;
  const std::int64_t from = std::min(range.offset, size);
  // Clamped to the file: size 100, offset 80, length 50 reads 20 bytes; offset 150 gives from 100
  // and an empty result.
  const std::int64_t want = range.length ? std::min(*range.length, size - from) : size - from;
  std::vector<unsigned char> out(static_cast<std::size_t>(want));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(from) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error("열기 실패: " + last_os_error());
    }
    if (n == 0) break;  // the file became shorter meanwhile
    done += static_cast<std::size_t>(n);
  }
  // Shrinks to the bytes read when the file shrank.
  out.resize(done);
  return out;
}

}  // namespace bm
