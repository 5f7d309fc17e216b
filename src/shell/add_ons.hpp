#pragma once
// The shell's add-ons: single instance, window state, dialogs, opener, colour scheme and clipboard.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/application.hpp"

namespace bm::shell {

// Called on the main thread with a later start's arguments (executable path first) and folder.
using SecondInstanceCallback =
    std::function<void(AppHandle&, const std::vector<std::string>& args, const std::string& cwd)>;

std::unique_ptr<AddOn> single_instance_add_on(SecondInstanceCallback callback);
// Restores and saves size, position, maximised, full-screen and frame state; never visibility.
std::unique_ptr<AddOn> window_state_add_on();
// Native message boxes and open, save and folder choosers ("dialog" requests).
std::unique_ptr<AddOn> dialog_add_on();
// http, https, mailto and tel addresses to the system's handler; files revealed in the file
// manager ("opener" requests).
std::unique_ptr<AddOn> opener_add_on();
// The desktop's colour scheme from the settings portal, with its changes ("appearance" requests).
std::unique_ptr<AddOn> color_scheme_add_on();
// The clipboard's text in whatever text form its owner offers ("clipboard" requests).
std::unique_ptr<AddOn> clipboard_add_on();

}  // namespace bm::shell
