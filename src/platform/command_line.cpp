#include "platform/command_line.hpp"

#include <glib.h>

#include <memory>

namespace bm {
namespace {

// A file:// URI as the local path it names (percent-decoded); anything else unchanged, so that a
// request the program cannot open reaches the page and gets its usual message.
std::string local_path(const std::string& arg) {
  if (arg.rfind("file:", 0) != 0) return arg;
  std::unique_ptr<char, decltype(&g_free)> path(g_filename_from_uri(arg.c_str(), nullptr, nullptr), &g_free);
  return path ? std::string(path.get()) : arg;
}

// Another scheme's address names no file here: it stays whole rather than lending its last
// segment as a map id.
std::string id_of_file(const std::string& file) {
  return file.find("://") == std::string::npos ? map_id_from_argument(file) : file;
}

}  // namespace

std::string map_id_from_argument(const std::string& arg) {
  // Paths may come from Windows-minded callers: both separators end a folder name. Trailing
  // separators end no component ("maps/plan.bmap/" still names plan.bmap).
  const auto end = arg.find_last_not_of("/\\");
  if (end == std::string::npos) return arg;
  const auto slash = arg.find_last_of("/\\", end);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = arg.substr(start, end + 1 - start);
  const auto dot = name.rfind('.');
  // A name whose only dot is its first character has no extension.
  if (dot == std::string::npos || dot == 0) return arg;
  if (name.compare(dot + 1, std::string::npos, "bmap") != 0) return arg;
  return name.substr(0, dot);
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  std::optional<std::string> open_value;
  std::vector<std::string> files;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.empty() || arg[0] != '-' || arg == "-") {
      files.push_back(local_path(arg));
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--open") {
      // The next argument is the map whatever it looks like (an id may begin with "-"); only the
      // first --open counts. A final --open with nothing after it opens nothing.
      if (i + 1 < args.size()) {
        if (!open_value) open_value = args[i + 1];
        ++i;
      }
    } else if (arg == "--version") {
      if (line.mode == CommandLine::Mode::editor) line.mode = CommandLine::Mode::version;
    } else if (arg == "--help" || arg == "-h") {
      line.mode = CommandLine::Mode::help;
    } else {
      line.mode = CommandLine::Mode::usage_error;
      line.error = "알 수 없는 옵션입니다: " + arg;
      return line;
    }
  }
  if (open_value) {
    line.open = map_id_from_argument(*open_value);
    if (*line.open != *open_value) line.open_path = *open_value;
    line.unopened = std::move(files);
  } else if (!files.empty()) {
    line.open = id_of_file(files.front());
    if (*line.open != files.front()) line.open_path = files.front();
    line.unopened.assign(files.begin() + 1, files.end());
  }
  return line;
}

std::string version_text() { return std::string("브렐로마시 ") + BM_VERSION + "\n"; }

std::string usage_text() {
  return "사용법:\n"
         "  brellowmarsh [파일...]           편집기를 엽니다. .bmap 파일(경로나 file:// 주소)을 주면\n"
         "                                  그 맵을 엽니다. 문서 폴더 밖의 파일은 문서 폴더에\n"
         "                                  복사해 엽니다.\n"
         "  brellowmarsh --open <맵 ID|경로>  그 맵을 엽니다. 편집기가 이미 떠 있으면 그 창에서 엽니다.\n"
         "  brellowmarsh mcp                 MCP 서버를 표준 입출력으로 실행합니다.\n"
         "  brellowmarsh --version           버전을 보여 줍니다.\n"
         "  brellowmarsh --help              이 도움말을 보여 줍니다.\n"
         "\n"
         "환경 변수:\n"
         "  BRELLOWMARSH_DOCS_DIR     문서 폴더 (맵, 버전, 휴지통)\n"
         "  BRELLOWMARSH_CONFIG_DIR   설정 폴더 (settings.json, templates.json)\n"
         "  BRELLOWMARSH_E2E=1        자동화 모드 (테스트 전용)\n"
         "  BRELLOWMARSH_UPDATE_URL   업데이트 확인 주소\n";
}

}  // namespace bm
