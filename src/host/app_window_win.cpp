#include <functional>
#include <thread>

#include "base/product.h"
#include "base/text.h"
#include "host/app_window.h"
#include "host/files.h"
#include "host/process.h"
#include "host/registry.h"
#include "host/shell.h"
#include "host/system.h"
#include "host/system_dll.h"
#include "host/window_title.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

// Edge rewrites its Preferences after the first run, so an existing file stays as it is. A seed
// that cannot be written only means that Edge shows its first-run pages.
void seed_profile(const Path& profile) {
    Files& files = system_files();
    (void)make_folders(profile / L"Default", files);
    (void)files.write_new(profile / L"First Run", "");
    (void)files.write_new(profile / L"Default" / L"Preferences", kEdgePreferences);
}

struct WindowSearch {
    const std::function<void(HWND)>& act;  // done to the first window found
    HWND window = nullptr;                 // that window
};

// user32.dll is loaded only by the sessions that show a window, which keeps it off every start.
struct User32 {
    BOOL(WINAPI* allow_set_foreground_window)(DWORD);
    BOOL(WINAPI* enum_windows)(WNDENUMPROC, LPARAM);
    BOOL(WINAPI* is_window_visible)(HWND);
    int(WINAPI* get_window_text)(HWND, LPWSTR, int);
    DWORD(WINAPI* get_window_thread_process_id)(HWND, LPDWORD);
    BOOL(WINAPI* is_iconic)(HWND);
    BOOL(WINAPI* show_window)(HWND, int);
    BOOL(WINAPI* set_foreground_window)(HWND);
    BOOL(WINAPI* post_message)(HWND, UINT, WPARAM, LPARAM);
};

const User32& user32() {
    static const User32 functions = [] {
        HMODULE dll = system_dll(L"user32.dll");
        return User32{
            function_of<decltype(User32::allow_set_foreground_window)>(dll,
                                                                       "AllowSetForegroundWindow"),
            function_of<decltype(User32::enum_windows)>(dll, "EnumWindows"),
            function_of<decltype(User32::is_window_visible)>(dll, "IsWindowVisible"),
            function_of<decltype(User32::get_window_text)>(dll, "GetWindowTextW"),
            function_of<decltype(User32::get_window_thread_process_id)>(dll,
                                                                        "GetWindowThreadProcessId"),
            function_of<decltype(User32::is_iconic)>(dll, "IsIconic"),
            function_of<decltype(User32::show_window)>(dll, "ShowWindow"),
            function_of<decltype(User32::set_foreground_window)>(dll, "SetForegroundWindow"),
            function_of<decltype(User32::post_message)>(dll, "PostMessageW"),
        };
    }();
    return functions;
}

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

void apply_caption_theme(HWND window, AppTheme theme) {
    static const DwmSetWindowAttributeFn set =
        function_of<DwmSetWindowAttributeFn>(system_dll(L"dwmapi.dll"), "DwmSetWindowAttribute");
    if (set == nullptr) return;
    struct Attribute {
        DWORD number;
        DWORD value;
    };
    // The older and the current number of the dark-mode attribute, then the caption colour and the
    // caption text colour. Light: dark mode off, red 244, green 244, blue 246 on 17, 17, 19. Dark:
    // dark mode on, the dark page's background (23, 21, 18) and text (242, 238, 232).
    constexpr Attribute light[] = {{19, FALSE}, {20, FALSE}, {35, 0x00F6F4F4}, {36, 0x00131111}};
    constexpr Attribute dark[] = {{19, TRUE}, {20, TRUE}, {35, 0x00121517}, {36, 0x00E8EEF2}};
    for (const Attribute& attribute : theme == AppTheme::dark ? dark : light) {
        set(window, attribute.number, &attribute.value, sizeof attribute.value);
    }
}

// The open session's window, for a second start. The window's process is allowed the foreground
// too, and this process, which the user has just started and so may set it, raises the window.
// A minimised window is restored first.
void bring_to_front(HWND window) {
    const User32& functions = user32();
    DWORD owner = 0;
    if (functions.get_window_thread_process_id != nullptr &&
        functions.get_window_thread_process_id(window, &owner) != 0 &&
        functions.allow_set_foreground_window != nullptr) {
        (void)functions.allow_set_foreground_window(owner);  // may be refused; the raise follows
    }
    if (functions.is_iconic != nullptr && functions.is_iconic(window) &&
        functions.show_window != nullptr) {
        (void)functions.show_window(window, SW_RESTORE);  // tells the earlier state, not an outcome
    }
    // Windows may refuse the foreground and flash the window's button instead; that is its rule.
    if (functions.set_foreground_window != nullptr) (void)functions.set_foreground_window(window);
}

BOOL CALLBACK enum_windows_proc(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    if (!user32().is_window_visible(window)) return TRUE;
    wchar_t title[kTitleBufferUnits] = {};
    int n = user32().get_window_text(window, title, static_cast<int>(kTitleBufferUnits));
    if (n <= 0) return TRUE;
    if (!is_app_window_title(
            utf8_from_wide(std::wstring_view(title, static_cast<std::size_t>(n))))) {
        return TRUE;
    }
    search->act(window);
    search->window = window;
    return FALSE;
}

// One pass over the top-level windows, doing `act` to the first one that is the product's. Gives
// that window, null when none was found.
HWND act_on_app_window(const std::function<void(HWND)>& act) {
    WindowSearch search{.act = act};
    if (user32().enum_windows == nullptr) return nullptr;
    user32().enum_windows(enum_windows_proc, reinterpret_cast<LPARAM>(&search));
    return search.window;
}

bool act_on_first_app_window(const std::function<void(HWND)>& act) {
    return act_on_app_window(act) != nullptr;
}

bool bring_first_app_window_to_front() { return act_on_first_app_window(bring_to_front); }

// About three seconds of tries, 30 ms apart: as long as Edge may take to show a new window.
bool retry_for_app_window(const std::function<bool()>& try_once) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (try_once()) return true;
    }
    return false;
}

// The theme is read once, when the watcher starts.
void watch_app_window() {
    const AppTheme theme = user_app_theme();
    (void)retry_for_app_window([theme] { return theme_first_app_window(theme); });
}

}  // namespace

Path app_profile_directory() { return temp_directory() / product::kSetupEdgeProfile.wtext(); }

AppTheme user_app_theme() {
    Result<RegistryValue> light = read_user_registry_value(
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme");
    return light && light->type == RegistryValue::Type::dword && light->number == 0
               ? AppTheme::dark
               : AppTheme::light;
}

std::vector<std::wstring> edge_arguments(std::string_view url, std::string_view window_size,
                                         const Path& profile, AppTheme theme) {
    return {
        wide_from_utf8("--app=" + std::string(url)),
        L"--new-window",
        wide_from_utf8(window_size),
        L"--user-data-dir=" + profile.native(),
        L"--no-first-run",
        L"--no-default-browser-check",
        L"--disable-sync",
        L"--no-service-autorun",
        L"--disable-component-update",
        L"--disable-background-networking",
        L"--disable-features=Translate,msImplicitSignin,msEdgeAccountConsistency,"
        L"msSignInConsistency,msEdgeFirstRunExperience,msUndersideButton",
        L"--disable-extensions",
        theme == AppTheme::dark ? L"--force-dark-mode" : L"--force-light-mode",
    };
}

Path find_edge_path() {
    for (const wchar_t* fixed :
         {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
          L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"}) {
        if (kind_of(Path(fixed), system_files()) == Kind::file) return Path(fixed);
    }
    return Path(L"msedge.exe");
}

Result<std::uint32_t> launch_app_window(std::string_view url, std::string_view window_size) {
    Path profile = app_profile_directory();
    seed_profile(profile);
    Path edge = find_edge_path();
    auto allow_foreground = user32().allow_set_foreground_window;
    // Granting the foreground is a courtesy to the window, also to the default browser's when
    // there is no Edge; it may be refused.
    if (allow_foreground != nullptr) (void)allow_foreground(ASFW_ANY);
    if (edge.parent().empty()) {
        auto found = search_program(edge.native());
        if (!found) return std::unexpected(Error{"search_program", ERROR_FILE_NOT_FOUND});
        edge = *found;
    }
    Result<std::uint32_t> id =
        start_program(edge, edge_arguments(url, window_size, profile, user_app_theme()));
    if (id && allow_foreground != nullptr) (void)allow_foreground(*id);
    return id;
}

PageShown show_in_app_window(std::string_view url, std::string_view window_size) {
    Result<std::uint32_t> edge = launch_app_window(url, window_size);
    if (!edge) {
        // Without Edge the page opens in the default browser, whose window is not the product's,
        // so no watcher looks for it. Without a browser either, the session still serves, nobody
        // connects, and it ends by its idle rule.
        return {.default_browser = open_in_default_browser(url).has_value()};
    }
    return {.ok = start_window_watcher(), .browser_process_id = *edge};
}

int close_page_windows(std::optional<std::uint32_t> browser_process) {
    struct Search {
        std::optional<std::uint32_t> process;
        int asked = 0;
    } search{browser_process};
    const User32& functions = user32();
    if (functions.enum_windows == nullptr || functions.post_message == nullptr) return 0;
    functions.enum_windows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(context);
            const User32& functions = user32();
            if (!functions.is_window_visible(window)) return TRUE;
            DWORD owner = 0;
            functions.get_window_thread_process_id(window, &owner);
            if (search.process && owner != *search.process) return TRUE;
            wchar_t title[kTitleBufferUnits] = {};
            int n = functions.get_window_text(window, title, static_cast<int>(kTitleBufferUnits));
            std::wstring_view text(title, n > 0 ? static_cast<std::size_t>(n) : 0);
            if (!is_page_title(utf8_from_wide(text))) return TRUE;
            if (functions.post_message(window, WM_CLOSE, 0, 0)) ++search.asked;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.asked;
}

bool start_window_watcher() {
    try {
        std::thread(watch_app_window).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void* find_app_window() {
    return act_on_app_window([](HWND) {});
}

bool theme_first_app_window(AppTheme theme) {
    return act_on_first_app_window([theme](HWND window) { apply_caption_theme(window, theme); });
}

bool bring_app_window_to_front() { return retry_for_app_window(bring_first_app_window_to_front); }

}  // namespace tessarine::host
