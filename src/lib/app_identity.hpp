#pragma once
// Who the application is and how its one window looks when it is first created.
#include <string_view>

namespace bm::app {

inline constexpr std::string_view kExecutableName = "brellowmarsh";
// Names the per-user folders of the application: web view data (local storage), window state,
// the single-instance rendezvous.
inline constexpr std::string_view kIdentifier = "kr.brellowmarsh.app";

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kMainWindowTitle = "브렐로마시";
inline constexpr int kDefaultWidth = 1360;
inline constexpr int kDefaultHeight = 860;
inline constexpr int kMinWidth = 800;
inline constexpr int kMinHeight = 520;

// The page's own origin: the embedded files are served under this scheme and host.
inline constexpr std::string_view kPageScheme = "app";
inline constexpr std::string_view kPageOrigin = "app://localhost";
inline constexpr std::string_view kStartPage = "app://localhost/index.html";

}  // namespace bm::app
