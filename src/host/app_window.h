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

// How a window's caption is drawn: as the system draws it (while a contrast theme is on, whose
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

// Starts the detached thread that looks for about three seconds for the first visible top-level
// window whose title `rule` takes and gives it the caption of the user's settings, and gives it
// again whenever Windows says that the apps' theme or the contrast theme changed. False when the
// thread could not be created.
[[nodiscard]] bool start_window_watcher(TitleRule rule);

// Looks for about three seconds for the first visible top-level window whose title `rule` takes
// and brings it to the front. False when none showed up.
bool bring_window_to_front(TitleRule rule);

// The first visible top-level window whose title `rule` takes, as a handle for a dialog to be
// owned by; null when there is none.
[[nodiscard]] void* find_window(TitleRule rule);

// Applies the caption treatment of `look` to the first visible top-level window whose title
// `rule` takes. True when a window was treated. One try of the watcher.
bool theme_first_window(TitleRule rule, CaptionLook look);

}  // namespace tessarine::host
