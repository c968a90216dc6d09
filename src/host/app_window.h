// Showing a session's page in an Edge application window on a throw-away profile, and finding that
// window afterwards to give it the caption colours of the user's theme.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "host/error.h"

namespace tessarine::host {

inline constexpr std::string_view kEdgePreferences =
    R"({"browser":{"has_seen_welcome_page":true,"show_home_button":false},)"
    R"("signin":{"allowed":false,"allowed_on_next_startup":false},"sync":{"suppress_start":true},)"
    R"("edge":{"first_run_completed":true,"show_hub_apps_tower":false},)"
    R"("distribution":{"skip_first_run_ui":true,"do_not_create_desktop_shortcut":true}})";

// Whether the user's apps take Windows' light or dark theme: dark when the user's
// AppsUseLightTheme value (Themes\Personalize) is 0, light when it is anything else or missing.
enum class AppTheme { light, dark };
AppTheme user_app_theme();

// The Edge profile folder of both sessions, in the temporary folder.
Path app_profile_directory();

// The arguments Edge gets, in order; the last one gives the window and the page the light or the
// dark theme.
std::vector<std::wstring> edge_arguments(std::string_view url, std::string_view window_size,
                                         const Path& profile, AppTheme theme = AppTheme::light);

// The first of the fixed Edge paths that is a regular file, else the bare name "msedge.exe".
Path find_edge_path();

// Seeds the profile, starts Edge on `url` and grants it the foreground. Gives Edge's process id.
[[nodiscard]] Result<std::uint32_t> launch_app_window(std::string_view url,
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
[[nodiscard]] PageShown show_in_app_window(std::string_view url, std::string_view window_size);

// Asks the windows that show one of the two pages (their titles exactly the pages' own) to close,
// only those of `browser_process` when it is given. Gives how many were asked.
int close_page_windows(std::optional<std::uint32_t> browser_process);

// Starts the detached thread that looks for the product's window for about three seconds and gives
// it its caption colours, and gives them again whenever Windows says that the apps' theme or the
// contrast theme changed. False when the thread could not be created.
[[nodiscard]] bool start_window_watcher();

// For a second start while a page is open: looks for about three seconds for the product's window
// (found as the watcher finds it) and brings the first one found to the front. False when none
// showed up.
bool bring_app_window_to_front();

// The first visible top-level window whose title is the product's (found as the watcher finds
// it), as a handle for a dialog to be owned by; null when there is none.
[[nodiscard]] void* find_app_window();

// How the window's caption is drawn: as the system draws it (while a contrast theme is on, whose
// colours are the user's), or in the colours of the light or the dark page.
enum class CaptionLook { system, light, dark };

// The caption for the user's settings: the system's while a contrast theme is on, else that of
// the apps' theme.
CaptionLook caption_look(bool contrast_theme, AppTheme theme);

// Whether one of Windows' contrast themes is on (SPI_GETHIGHCONTRAST).
bool contrast_theme_on();

// Whether a WM_SETTINGCHANGE, given its wParam and the text that its lParam points at (empty for
// none), may change the caption: a new apps' theme ("ImmersiveColorSet") or a contrast theme
// turned on or off (SPI_SETHIGHCONTRAST).
bool changes_caption(std::uintptr_t action, std::wstring_view area);

// Applies the caption treatment of `look` to the first visible top-level window whose title is
// the product's. True when a window was treated. One try of the watcher.
bool theme_first_app_window(CaptionLook look = CaptionLook::light);

}  // namespace tessarine::host
