// Showing a session's page in an Edge application window on a throw-away profile, and finding that
// window afterwards: to give it the caption colours of the user's theme, to raise it for a second
// start, to own the folder dialog, to close it for a newer setup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "host/app_window.h"
#include "host/error.h"
#include "host/machine.h"

namespace tessarine {

inline constexpr std::string_view kEdgePreferences =
    R"({"browser":{"has_seen_welcome_page":true,"show_home_button":false},)"
    R"("signin":{"allowed":false,"allowed_on_next_startup":false},"sync":{"suppress_start":true},)"
    R"("edge":{"first_run_completed":true,"show_hub_apps_tower":false},)"
    R"("distribution":{"skip_first_run_ui":true,"do_not_create_desktop_shortcut":true}})";

// The Edge profile folder of both sessions, in the temporary folder.
Path app_profile_directory(const host::Environment& environment);

// The arguments Edge gets, in order; the last one gives the window and the page the light or the
// dark theme.
std::vector<std::wstring> edge_arguments(std::string_view url, std::string_view window_size,
                                         const Path& profile,
                                         host::AppTheme theme = host::AppTheme::light);

// The first of the fixed Edge paths that is a regular file, else the bare name "msedge.exe".
Path find_edge_path(host::Files& files);

// Seeds the profile, starts Edge on `url` and grants it the foreground. Gives Edge's process id.
[[nodiscard]] host::Result<std::uint32_t> launch_app_window(host::Machine& machine,
                                                            std::string_view url,
                                                            std::string_view window_size);

// How showing a page went.
struct PageShown {
    bool ok = true;  // false only when Edge started but the watcher thread could not be created
    std::uint32_t browser_process_id = 0;  // Edge's, when it started
    bool default_browser = false;          // without Edge: the default browser took the page
};

// What both sessions do: launch_app_window and, when Edge started, the window watcher. When Edge
// did not start, the page opens in the user's default browser, without a watcher. Not ok only
// when Edge started but the watcher thread could not be created: the session cannot go on.
[[nodiscard]] PageShown show_in_app_window(host::Machine& machine, std::string_view url,
                                           std::string_view window_size);

// Asks the windows that show one of the two pages (their titles exactly the pages' own) to close,
// only those of `browser_process` when it is given. Gives how many were asked.
int close_page_windows(std::optional<std::uint32_t> browser_process);

// For a second start while a page is open: looks for about three seconds for the product's window
// (found as the watcher finds it) and brings the first one found to the front. False when none
// showed up.
bool bring_app_window_to_front();

// The first visible top-level window whose title is the product's (found as the watcher finds
// it), as a handle for a dialog to be owned by; null when there is none.
[[nodiscard]] void* find_app_window();

// Applies the caption treatment of `look` to the first visible top-level window whose title is
// the product's. True when a window was treated. One try of the watcher.
bool theme_first_app_window(host::CaptionLook look = host::CaptionLook::light);

}  // namespace tessarine
