#pragma once
// Careful edits of agent applications' configuration files, which hold the user's other servers
// and often secrets: a file that exists but cannot be read is never replaced, the backup is made
// only from text that was read, and a file changed by someone else between our read and our write
// is left alone.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace bm::agents {

// The text as read. `text` is empty (nullopt) when the file does not exist; any other read failure
// is an error with the system's error text.
struct ConfigRead {
  std::filesystem::path path;
  std::optional<std::string> text;
};
Result<ConfigRead> read_config(const std::filesystem::path& path);

// The backup's path: "json" at the end of the name replaced by "json.bak".
std::filesystem::path backup_path(const std::filesystem::path& path);

inline constexpr std::string_view kChangedMeanwhileText =
    "설정 파일이 그사이 다른 프로그램에 의해 바뀌었습니다. 다시 시도해 주세요: {}";

// Writes `new_text` over the file through a temporary file and a rename, after checking that the
// file still holds what `read` saw (else the error kChangedMeanwhileText with the path). With
// `backup`, the text that was read (when there was a file) goes to backup_path first; a failed
// backup is ignored. A file without group or other permissions stays private. A symbolic link is
// kept and its target replaced. The write error is "저장 실패: {}" (a read-only file is refused).
Status write_config(const ConfigRead& read, std::string_view new_text, bool backup);

}  // namespace bm::agents
