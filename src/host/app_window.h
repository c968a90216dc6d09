// The windows of other programs on the desktop, found by their titles: raised, closed, given the
// caption colours of the user's theme; and the right to the foreground handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessarine::host {

// The title buffer handed to GetWindowTextW, in UTF-16 code units. One unit is the terminating
// zero, so a title is read with at most 511 units.
inline constexpr std::size_t kTitleBufferUnits = 512;

// Which windows a search takes, by their UTF-8 titles.
using TitleRule = bool (*)(std::string_view utf8_title);

// Whether the user's apps take Windows' light or dark theme: dark when the user's
// AppsUseLightTheme value (Themes\Personalize) is 0, light when it is anything else or missing.
enum class AppTheme { light, dark };
AppTheme user_app_theme();

// Lets `process` (any process, when none is given) take the foreground, which this process, just
// started by the user, may grant. May be refused.
void allow_foreground(std::optional<std::uint32_t> process);

// Asks the visible top-level windows whose titles `rule` takes to close, only those of `process`
// when it is given. Gives how many were asked.
int close_windows_titled(TitleRule rule, std::optional<std::uint32_t> process);

// Starts the detached thread that looks for about three seconds for the first visible top-level
// window whose title `rule` takes and gives it the caption colours of the user's theme (read once,
// as the thread starts). False when the thread could not be created.
[[nodiscard]] bool start_window_watcher(TitleRule rule);

// Looks for about three seconds for the first visible top-level window whose title `rule` takes
// and brings it to the front. False when none showed up.
bool bring_window_to_front(TitleRule rule);

// The first visible top-level window whose title `rule` takes, as a handle for a dialog to be
// owned by; null when there is none.
[[nodiscard]] void* find_window(TitleRule rule);

// Applies the caption treatment of `theme` to the first visible top-level window whose title
// `rule` takes. True when a window was treated. One try of the watcher.
bool theme_first_window(TitleRule rule, AppTheme theme);

}  // namespace tessarine::host
