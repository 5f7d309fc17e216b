#pragma once
// The editor's set-up hook: starts the documents-folder watcher and the start-up window fallback.
#include <filesystem>
#include <optional>

#include "lib/app_handle.hpp"
#include "lib/docs_watcher.hpp"
#include "platform/result.hpp"

namespace bm {

// Starts the two background threads (neither is joined; both end with the process). Stops the
// process with "failed to spawn thread" when one cannot be started.
Status setup_app(AppHandle& app, DocsFolderSource docs);

// The documents folder as the watcher resolves it on each pass, created when missing:
// BRELLOWMARSH_DOCS_DIR, else "브렐로마시" in the Documents folder, else in the home folder.
std::optional<std::filesystem::path> watched_docs_folder();

}  // namespace bm
