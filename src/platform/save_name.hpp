#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace bm {

// A name chosen in a save dialog whose one filter asks for an extension. The dialog's own overwrite
// question covered the name as typed; when the extension is added to it, the completed name may be
// an existing file that nobody agreed to replace, so the dialog must ask again for that name.
struct CompletedSaveName {
  std::filesystem::path path;
  bool ask_again = false;
};

CompletedSaveName complete_save_name(const std::filesystem::path& chosen, std::string_view extension);

}  // namespace bm
