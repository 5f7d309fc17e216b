#pragma once
// The internal bridge object injected into the main frame of the page: command calls with a
// promise, event listening, and the window, dialog and opener operations of the shell.
#include <string>
#include <string_view>

namespace bm::shell {

// Name of the script-message handler the bridge posts to.
inline constexpr const char* kBridgeHandler = "bm";
// Global under which the page finds the bridge object (ui/bridge is its only user).
inline constexpr std::string_view kBridgeGlobal = "__BM_INTERNALS__";
// The shell's own event carrying the desktop's new colour scheme ("light" or "dark").
inline constexpr std::string_view kColorSchemeEvent = "bm://color-scheme-changed";
// The shell's own event carrying an Escape press ("keydown" or "keyup") it kept from the input method.
inline constexpr std::string_view kEscapeKeptEvent = "bm://escape-kept";

// The page's function the shell awaits while it holds a press made during a composition: it
// answers true once the given text, the composition finished, has reached the page.
inline constexpr std::string_view kCompositionLandedGlobal = "__bmCompositionLanded";

// The script's source with the per-process token that every message must carry: frames other
// than the main one never receive the script, so they cannot know the token.
std::string bridge_script(std::string_view token);

// The script the shell evaluates in the page to deliver one event.
std::string event_delivery_script(std::string_view event, std::string_view payload_json);

}  // namespace bm::shell
