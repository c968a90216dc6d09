#include <functional>
#include <thread>

#include "base/text.h"
#include "host/app_window.h"
#include "host/registry.h"
#include "host/system_dll.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

struct WindowSearch {
    TitleRule rule;                        // the windows it takes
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
    BOOL(WINAPI* system_parameters_info)(UINT, UINT, PVOID, UINT);
    ATOM(WINAPI* register_class)(const WNDCLASSW*);
    HWND(WINAPI* create_window)
    (DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID);
    BOOL(WINAPI* get_message)(LPMSG, HWND, UINT, UINT);
    LRESULT(WINAPI* dispatch_message)(const MSG*);
    LRESULT(WINAPI* def_window_proc)(HWND, UINT, WPARAM, LPARAM);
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
            function_of<decltype(User32::system_parameters_info)>(dll, "SystemParametersInfoW"),
            function_of<decltype(User32::register_class)>(dll, "RegisterClassW"),
            function_of<decltype(User32::create_window)>(dll, "CreateWindowExW"),
            function_of<decltype(User32::get_message)>(dll, "GetMessageW"),
            function_of<decltype(User32::dispatch_message)>(dll, "DispatchMessageW"),
            function_of<decltype(User32::def_window_proc)>(dll, "DefWindowProcW"),
        };
    }();
    return functions;
}

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

void apply_caption_theme(HWND window, CaptionLook look) {
    static const DwmSetWindowAttributeFn set =
        function_of<DwmSetWindowAttributeFn>(system_dll(L"dwmapi.dll"), "DwmSetWindowAttribute");
    if (set == nullptr) return;
    struct Attribute {
        DWORD number;
        DWORD value;
    };
    // The older and the current number of the dark-mode attribute, then the caption colour and the
    // caption text colour. Light: dark mode off, red 244, green 244, blue 246 on 17, 17, 19. Dark:
    // dark mode on, the dark page's background (23, 21, 18) and text (242, 238, 232). System: dark
    // mode off and both colours the system's own (DWMWA_COLOR_DEFAULT), which a contrast theme
    // draws in its colours.
    constexpr Attribute light[] = {{19, FALSE}, {20, FALSE}, {35, 0x00F6F4F4}, {36, 0x00131111}};
    constexpr Attribute dark[] = {{19, TRUE}, {20, TRUE}, {35, 0x00121517}, {36, 0x00E8EEF2}};
    constexpr Attribute system[] = {{19, FALSE}, {20, FALSE}, {35, 0xFFFFFFFF}, {36, 0xFFFFFFFF}};
    for (const Attribute& attribute : look == CaptionLook::dark    ? dark
                                      : look == CaptionLook::light ? light
                                                                   : system) {
        set(window, attribute.number, &attribute.value, sizeof attribute.value);
    }
}

CaptionLook users_caption_look() { return caption_look(contrast_theme_on(), user_app_theme()); }

// The windows that the watcher of this thread gives their caption.
thread_local TitleRule watched_titles = nullptr;

// The watcher's hidden window, which gets Windows' broadcasts of changed settings.
LRESULT CALLBACK settings_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTINGCHANGE) {
        const auto* area = reinterpret_cast<const wchar_t*>(lparam);
        if (watched_titles != nullptr &&
            changes_caption(wparam,
                            area != nullptr ? std::wstring_view(area) : std::wstring_view())) {
            (void)theme_first_window(watched_titles, users_caption_look());
        }
        return 0;
    }
    return user32().def_window_proc(window, message, wparam, lparam);
}

// Gives the windows that `rule` takes their caption again on each change of the apps' theme or
// the contrast theme, for as long as the process lives. Without a window of its own (user32
// lacking, or refused) the caption keeps the look it was given first.
void follow_setting_changes(TitleRule rule) {
    const User32& functions = user32();
    if (functions.register_class == nullptr || functions.create_window == nullptr ||
        functions.get_message == nullptr || functions.dispatch_message == nullptr ||
        functions.def_window_proc == nullptr) {
        return;
    }
    watched_titles = rule;
    WNDCLASSW settings{};
    settings.lpfnWndProc = settings_window_proc;
    settings.hInstance = GetModuleHandleW(nullptr);
    settings.lpszClassName = L"TessarineSettingsWatcher";
    // A top-level window that is never shown: message-only windows get no broadcasts.
    if (functions.register_class(&settings) == 0 ||
        functions.create_window(0, settings.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, settings.hInstance, nullptr) == nullptr) {
        return;
    }
    MSG message;
    while (functions.get_message(&message, nullptr, 0, 0) > 0) functions.dispatch_message(&message);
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
    if (!search->rule(utf8_from_wide(std::wstring_view(title, static_cast<std::size_t>(n))))) {
        return TRUE;
    }
    search->act(window);
    search->window = window;
    return FALSE;
}

// One pass over the top-level windows, doing `act` to the first one whose title `rule` takes.
// Gives that window, null when none was found.
HWND act_on_window(TitleRule rule, const std::function<void(HWND)>& act) {
    WindowSearch search{.rule = rule, .act = act};
    if (user32().enum_windows == nullptr) return nullptr;
    user32().enum_windows(enum_windows_proc, reinterpret_cast<LPARAM>(&search));
    return search.window;
}

bool act_on_first_window(TitleRule rule, const std::function<void(HWND)>& act) {
    return act_on_window(rule, act) != nullptr;
}

// About three seconds of tries, 30 ms apart: as long as Edge may take to show a new window.
bool retry_for_window(const std::function<bool()>& try_once) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (try_once()) return true;
    }
    return false;
}

// The look is read when the watcher starts and again on each change of the settings it follows.
void watch_window(TitleRule rule) {
    const CaptionLook look = users_caption_look();
    (void)retry_for_window([rule, look] { return theme_first_window(rule, look); });
    follow_setting_changes(rule);
}

}  // namespace

AppTheme user_app_theme() {
    Result<RegistryValue> light = read_user_registry_value(
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme");
    return light && light->type == RegistryValue::Type::dword && light->number == 0
               ? AppTheme::dark
               : AppTheme::light;
}

void allow_foreground(std::optional<std::uint32_t> process) {
    if (auto allow = user32().allow_set_foreground_window; allow != nullptr)
        (void)allow(process ? static_cast<DWORD>(*process) : ASFW_ANY);
}

int close_windows_titled(TitleRule rule, std::optional<std::uint32_t> process) {
    struct Search {
        TitleRule rule;
        std::optional<std::uint32_t> process;
        int asked = 0;
    } search{rule, process};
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
            if (!search.rule(utf8_from_wide(text))) return TRUE;
            if (functions.post_message(window, WM_CLOSE, 0, 0)) ++search.asked;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.asked;
}

bool start_window_watcher(TitleRule rule) {
    try {
        std::thread(watch_window, rule).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void* find_window(TitleRule rule) {
    return act_on_window(rule, [](HWND) {});
}

CaptionLook caption_look(bool contrast_theme, AppTheme theme) {
    if (contrast_theme) return CaptionLook::system;
    return theme == AppTheme::dark ? CaptionLook::dark : CaptionLook::light;
}

bool contrast_theme_on() {
    const auto read = user32().system_parameters_info;
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return read != nullptr && read(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

bool changes_caption(std::uintptr_t action, std::wstring_view area) {
    return action == SPI_SETHIGHCONTRAST || area == L"ImmersiveColorSet";
}

bool theme_first_window(TitleRule rule, CaptionLook look) {
    return act_on_first_window(rule, [look](HWND window) { apply_caption_theme(window, look); });
}

bool bring_window_to_front(TitleRule rule) {
    return retry_for_window([rule] { return act_on_first_window(rule, bring_to_front); });
}

}  // namespace tessarine::host
