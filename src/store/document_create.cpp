#include "store/document_create.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/os_error.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/settings.hpp"

namespace bm {

namespace fs = std::filesystem;

namespace {

// Writes the bytes to a new file, flushed to disk; errno on failure (the file is then removed).
int write_new_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0)
      done += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      err = errno;
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(path.c_str());
  return err;
}

// Far more than any folder holds of one title; ends the loop on a folder that refuses every name.
constexpr int kMaxSuffix = 100000;

}  // namespace

Result<std::string> create_doc(std::string_view title, boost::json::object& doc, SuffixedTitle suffixed) {
  const fs::path dir = resolve_docs_dir();
  const std::string stem = title_to_file_stem(title);
  if (Status s = validate_doc_id(stem); !s) return make_error(s.error());

  const std::int64_t now = now_ms();
  doc["format"] = "brellowmarsh";
  doc["version"] = 1;
  doc["updatedAt"] = now;
  // As a save does: a document that already has its creation time (a renamed map) keeps it.
  const boost::json::value* created = doc.if_contains("createdAt");
  const bool has_created =
      created != nullptr &&
      (created->is_int64() || (created->is_uint64() && created->get_uint64() <= INT64_MAX));
  if (!has_created) doc["createdAt"] = now;
  doc.erase("id");

  // Written to a temporary file, then moved to the first free name without replacing: a reader
  // never sees a partial file, and a name taken in the meantime only moves us on.
  const fs::path temp = temp_path_for(dir / (stem + ".bmap"));
  const auto write_temp = [&]() -> Status {
    auto text = json::pretty_checked(doc);
    if (!text) return make_error("저장 실패: " + text.error());
    if (int err = write_new_file(temp, *text); err != 0)
      return make_error("저장 실패: " + os_error_text(err));
    return {};
  };
  if (Status s = write_temp(); !s) return make_error(s.error());
  std::string candidate = stem;
  for (int n = 2; n <= kMaxSuffix; ++n) {
    // A suffix can push a stem that fits past the length limit: such a name is refused, not made.
    if (Status s = validate_doc_id(candidate); !s) {
      ::unlink(temp.c_str());
      return make_error(s.error());
    }
    struct stat st {};
    if (::lstat((dir / (candidate + ".bmap")).c_str(), &st) != 0) {
      if (suffixed == SuffixedTitle::follows_name && candidate != stem) {
        const boost::json::value* had = doc.if_contains("title");
        if (had == nullptr || !had->is_string() || had->get_string() != candidate) {
          doc["title"] = candidate;
          ::unlink(temp.c_str());
          if (Status s = write_temp(); !s) return make_error(s.error());
        }
      }
      const int err = rename_no_replace(temp, dir / (candidate + ".bmap"));
      if (err == 0) return candidate;
      if (err != EEXIST) {
        ::unlink(temp.c_str());
        return make_error("저장 실패: " + os_error_text(err));
      }
    }
    candidate = stem + " (" + std::to_string(n) + ")";
  }
  ::unlink(temp.c_str());
  return make_error("저장 실패: " + os_error_text(EEXIST));
}

}  // namespace bm
