#include "main/course.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/product.h"
#include "base/text.h"
#include "setup/install_request.h"

namespace tessarine {
namespace {

constexpr std::string_view kSetupNoBrowser = "--setup-no-browser";
constexpr std::string_view kSilent = "--silent";
constexpr std::string_view kRepair = "--repair";
constexpr std::string_view kInstallDir = "--install-dir";
constexpr std::string_view kBoardsDir = "--boards-dir";
constexpr std::string_view kNoDesktopShortcut = "--no-desktop-shortcut";
constexpr std::string_view kNoStartMenu = "--no-start-menu";
constexpr std::string_view kDesktopShortcut = "--desktop-shortcut";
constexpr std::string_view kStartMenu = "--start-menu";
constexpr std::string_view kLaunch = "--launch";
constexpr std::string_view kLog = "--log";

// Every option of the program; a value-taking option followed by one of these has no value.
constexpr std::array kOptions = {
    product::kUninstallOption.text(),
    product::kKeepBoardsOption.text(),
    product::kWipeBoardsOption.text(),
    product::kLanguageOption.text(),
    product::kRemovalCopyOption.text(),
    kSetupNoBrowser,
    kSilent,
    kRepair,
    kInstallDir,
    kBoardsDir,
    kNoDesktopShortcut,
    kNoStartMenu,
    kDesktopShortcut,
    kStartMenu,
    kLaunch,
    kLog,
};

bool is_option(std::string_view argument) {
    return std::ranges::find(kOptions, argument) != kOptions.end();
}

struct Arguments {
    std::span<const std::string> list;

    bool present(std::string_view option) const {
        return std::ranges::find(list, option) != list.end();
    }
    // Absent when the option is absent; an empty optional inside when it has no value.
    std::optional<std::optional<std::string>> value(std::string_view option) const {
        auto at = std::ranges::find(list, option);
        if (at == list.end()) return std::nullopt;
        auto next = std::next(at);
        if (next == list.end() || is_option(*next)) return std::optional<std::string>();
        return std::optional<std::string>(*next);
    }
};

ShortcutChoice shortcut(const Arguments& arguments, std::string_view on, std::string_view off) {
    if (arguments.present(off)) return ShortcutChoice::off;
    if (arguments.present(on)) return ShortcutChoice::on;
    return ShortcutChoice::by_default;
}

// The folder after `option`, checked as the install checks the page's folders; sets `error` when it
// is missing or refused.
std::optional<Path> folder_option(const Arguments& arguments, std::string_view option,
                                  FolderField field, std::optional<std::string>& error) {
    auto value = arguments.value(option);
    if (!value) return std::nullopt;
    if (!*value) {
        if (!error) error = std::string(option) + " needs a folder after it";
        return std::nullopt;
    }
    std::optional<std::string> problem = folder_text_problem(field, **value);
    if (problem) {
        if (!error) error = std::string(option) + ": " + *problem;
        return std::nullopt;
    }
    // Read into a path here, once: the install takes it as it is.
    return Path::from_text(**value);
}

// A handle's value as the program that started the copy wrote it: decimal digits only.
std::uint64_t handle_value(std::span<const std::string> list, std::size_t at) {
    if (at >= list.size()) return 0;
    const std::string& text = list[at];
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

}  // namespace

Course choose_course(std::span<const std::string> list) {
    const Arguments arguments{list};
    if (arguments.present(product::kRemovalCopyOption.text())) return Course::removal_copy;
    if (!arguments.present(product::kUninstallOption.text())) {
        if (arguments.present(kRepair)) return Course::repair;
        return arguments.present(kSilent) ? Course::silent_install : Course::setup_session;
    }
    if (arguments.present(product::kWipeBoardsOption.text())) return Course::silent_wipe;
    // --silent asks for no page: with --uninstall it is the uninstall that keeps the boards.
    if (arguments.present(product::kKeepBoardsOption.text()) || arguments.present(kSilent)) {
        return Course::silent_keep;
    }
    return Course::uninstall_session;
}

std::optional<std::string> port_file_argument(std::span<const std::string> arguments) {
    // The argument after it as it is, even when it looks like one of the options.
    auto option = std::ranges::find(arguments, kSetupNoBrowser);
    if (option == arguments.end() || std::next(option) == arguments.end()) return std::nullopt;
    return *std::next(option);
}

CommandLine parse_command_line(std::span<const std::string> list) {
    const Arguments arguments{list};
    CommandLine line{.course = choose_course(list)};
    auto log = arguments.value(kLog);
    if (log && *log) line.log_file = **log;
    auto language = arguments.value(product::kLanguageOption.text());
    if (language && *language) line.language = **language;
    if (line.course == Course::setup_session) line.port_file = port_file_argument(list);
    if (line.course == Course::removal_copy) {
        const std::size_t at = static_cast<std::size_t>(
            std::ranges::find(list, product::kRemovalCopyOption.text()) - list.begin());
        line.removal_handles = {handle_value(list, at + 1), handle_value(list, at + 2)};
        return line;
    }
    if (line.course != Course::silent_install && line.course != Course::repair) return line;

    // The silent install's checks run before anything is done, so that a command line it cannot
    // use changes nothing.
    if (log && !*log) line.usage_error = std::string(kLog) + " needs a file after it";
    if (line.course == Course::repair) return line;
    line.silent.install_dir =
        folder_option(arguments, kInstallDir, FolderField::install, line.usage_error);
    line.silent.boards_dir =
        folder_option(arguments, kBoardsDir, FolderField::boards, line.usage_error);
    line.silent.desktop = shortcut(arguments, kDesktopShortcut, kNoDesktopShortcut);
    line.silent.start_menu = shortcut(arguments, kStartMenu, kNoStartMenu);
    line.silent.launch = arguments.present(kLaunch);
    return line;
}

std::optional<std::string> system_account_problem(bool local_system, std::uint32_t session) {
    const std::string_view where = local_system ? "as LocalSystem"
                                   : session == 0 ? "in session 0"
                                                  : "";
    if (where.empty()) return std::nullopt;
    return "started " + std::string(where) +
           ": a per-user install there serves no user; run it as the user it is for";
}

}  // namespace tessarine
