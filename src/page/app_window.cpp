#include "page/app_window.h"

#include "base/product.h"
#include "base/text.h"
#include "host/files.h"
#include "host/process.h"
#include "host/shell.h"
#include "host/system.h"
#include "page/window_title.h"

namespace tessarine {
namespace {

// Edge rewrites its Preferences after the first run, so an existing file stays as it is. A seed
// that cannot be written only means that Edge shows its first-run pages.
void seed_profile(const Path& profile, host::Files& files) {
    (void)host::make_folders(profile / L"Default", files);
    (void)files.write_new(profile / L"First Run", "");
    (void)files.write_new(profile / L"Default" / L"Preferences", kEdgePreferences);
}

}  // namespace

Path app_profile_directory(const host::Environment& environment) {
    return environment.temp_directory() / product::kSetupEdgeProfile.wtext();
}

std::vector<std::wstring> edge_arguments(std::string_view url, std::string_view window_size,
                                         const Path& profile, host::AppTheme theme) {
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
        theme == host::AppTheme::dark ? L"--force-dark-mode" : L"--force-light-mode",
    };
}

Path find_edge_path(host::Files& files) {
    for (const wchar_t* fixed :
         {L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
          L"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe"}) {
        if (host::kind_of(Path(fixed), files) == host::Kind::file) return Path(fixed);
    }
    return Path(L"msedge.exe");
}

host::Result<std::uint32_t> launch_app_window(host::Machine& machine, std::string_view url,
                                              std::string_view window_size) {
    Path profile = app_profile_directory(machine.environment);
    seed_profile(profile, machine.files);
    Path edge = find_edge_path(machine.files);
    // Granting the foreground is a courtesy to the window, also to the default browser's when
    // there is no Edge; it may be refused.
    host::allow_foreground(std::nullopt);
    if (edge.parent().empty()) {
        auto found = host::search_program(edge.native());
        if (!found) {
            return std::unexpected(host::Error{"search_program", host::code::file_not_found});
        }
        edge = *found;
    }
    host::Result<std::uint32_t> id = machine.processes.start_program(
        edge, edge_arguments(url, window_size, profile, host::user_app_theme()));
    if (id) host::allow_foreground(*id);
    return id;
}

PageShown show_in_app_window(host::Machine& machine, std::string_view url,
                             std::string_view window_size) {
    host::Result<std::uint32_t> edge = launch_app_window(machine, url, window_size);
    if (!edge) {
        // Without Edge the page opens in the default browser, whose window is not the product's,
        // so no watcher looks for it. Without a browser either, the session still serves, nobody
        // connects, and it ends by its idle rule.
        return {.default_browser = machine.shell.open_address(url).has_value()};
    }
    return {.ok = host::start_window_watcher(is_app_window_title), .browser_process_id = *edge};
}

int close_page_windows(std::optional<std::uint32_t> browser_process) {
    return host::close_windows_titled(is_page_title, browser_process);
}

bool bring_app_window_to_front() { return host::bring_window_to_front(is_app_window_title); }

void* find_app_window() { return host::find_window(is_app_window_title); }

bool theme_first_app_window(host::CaptionLook look) {
    return host::theme_first_window(is_app_window_title, look);
}

}  // namespace tessarine
