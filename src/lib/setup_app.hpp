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

// The documents folder as the watcher resolves it on each pass, created when missing: the store's
// own resolution, so a changed `docsDir` setting is watched from the next pass on.
std::optional<std::filesystem::path> watched_docs_folder();

}  // namespace bm
