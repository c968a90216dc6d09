#include "support/uninstall_fixture.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <thread>

#include "base/product.h"
#include "support/stand_in_log.h"

namespace tessarine::test {
namespace {

fs::path start_menu_programs(const Sandbox& sandbox) {
    return sandbox.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs";
}

// Writes a file whose content names it, so that a moved or mixed-up file shows.
fs::path put(const fs::path& file) {
    write_file(file, narrow(file.filename().native()));
    return file;
}

}  // namespace

void copy_program(const fs::path& destination) {
    fs::create_directories(destination.parent_path());
    fs::copy_file(tessarine_exe(), destination, fs::copy_options::overwrite_existing);
}

fs::path install_program(const Sandbox& sandbox) {
    fs::path folder = sandbox.localappdata / "Programs" / "Tessarine";
    copy_program(folder / "Tessarine.exe");
    put(folder / "Tessarine.ico");
    put(folder / "WebView2Loader.dll");
    return folder / "Tessarine.exe";
}

std::vector<fs::path> lay_out_product_traces(const Sandbox& sandbox) {
    write_file(sandbox.settings_file(), R"({"theme":"dark"})");
    put(sandbox.localappdata / "Tessarine" / "cache" / "thumbs.bin");
    put(sandbox.home / "Desktop" / "Tessarine.lnk");
    fs::path programs = start_menu_programs(sandbox);
    put(programs / "Tessarine" / "Tessarine.lnk");
    put(programs / "Tessarine" / "Uninstall Tessarine.lnk");
    put(programs / "Tessarine.lnk");
    put(programs / "Uninstall Tessarine.lnk");
    put(sandbox.temp / "TessarineSetupProfile" / "Default" / "Preferences");
    put(sandbox.temp / "TessarineSetupProfile" / "First Run");
    put(sandbox.temp / "TessarineAppProfile" / "Default" / "Cookies");
    return {
        sandbox.appdata / "Tessarine",
        sandbox.localappdata / "Tessarine",
        sandbox.home / "Desktop" / "Tessarine.lnk",
        programs / "Tessarine",
        programs / "Tessarine.lnk",
        programs / "Uninstall Tessarine.lnk",
        sandbox.temp / "TessarineSetupProfile",
        sandbox.temp / "TessarineAppProfile",
    };
}

std::vector<fs::path> lay_out_neighbours(const Sandbox& sandbox) {
    fs::path programs = start_menu_programs(sandbox);
    return {
        put(sandbox.appdata / "TessarineOther" / "settings.json"),
        put(sandbox.localappdata / "Tessarine2" / "keep.txt"),
        put(sandbox.localappdata / "Programs" / "Other" / "Other.exe"),
        put(sandbox.home / "Desktop" / "Tessarine notes.lnk"),
        put(sandbox.home / "Desktop" / "plan.tessarine"),
        put(programs / "Other" / "Other.lnk"),
        put(programs / "Tessarine.url"),
        put(sandbox.temp / "TessarineSetupProfile2" / "Preferences"),
        put(sandbox.temp / "tessarine_setup_post.txt"),
    };
}

void record_storage_root(const Sandbox& sandbox, std::string_view root) {
    write_file(sandbox.settings_file(), "{\"storageRoot\":" + json_string(root) + "}");
}

std::vector<fs::path> lay_out_default_boards(const Sandbox& sandbox) {
    fs::path boards = sandbox.default_boards();
    return {
        put(boards / "Home.tessarine"),
        put(boards / "Work" / "Roadmap.tessarine"),
        put(boards / "Work" / "notes.txt"),
        put(boards / ".backups" / "pre-fresh-start-2024-05-01_10-00-00" / "Old.tessarine"),
        put(boards / "Personal" / "Diary.tessarine"),
    };
}

namespace {

bool path_exists(const fs::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::vector<std::string> existing(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& path : paths) {
        if (path_exists(path)) out.push_back(narrow(path.native()));
    }
    return out;
}

std::vector<std::string> missing(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& path : paths) {
        if (!path_exists(path)) out.push_back(narrow(path.native()));
    }
    return out;
}

std::vector<std::string> tree_state(const fs::path& folder) {
    std::vector<std::string> state;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string line = narrow(fs::relative(it->path(), folder).native());
        if (std::error_code e; it->is_regular_file(e)) {
            // Small files show their text; a program shows its size only.
            std::string bytes = read_file(it->path()).value_or("<unreadable>");
            line += bytes.size() <= 200 ? " = " + bytes
                                        : " (" + std::to_string(bytes.size()) + " bytes)";
        }
        state.push_back(std::move(line));
    }
    if (error) state.push_back("<listing failed: " + error.message() + ">");
    std::ranges::sort(state);
    return state;
}

std::vector<std::string> steps_of(const fs::path& log) {
    std::vector<std::string> steps;
    for (std::string line : read_lines(log)) {
        if (line.ends_with('\r')) line.pop_back();
        steps.push_back(line.substr(line.find('\t') + 1));
    }
    return steps;
}

std::vector<std::string> removal_copies(const fs::path& temp) {
    std::vector<std::string> copies;
    std::error_code error;
    for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
        std::string name = narrow(it->path().filename().native());
        if (name.starts_with(product::kRemovalCopyPrefix.text())) copies.push_back(name);
    }
    return copies;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::optional<std::vector<std::string>> wait_for_edge_start(const fs::path& edge_log,
                                                            std::chrono::milliseconds timeout) {
    std::optional<std::vector<std::string>> arguments;
    eventually(
        [&] {
            auto runs = read_stand_in_log(edge_log);
            if (runs && !runs->empty()) arguments = runs->front().args;
            return arguments.has_value();
        },
        timeout);
    return arguments;
}

std::optional<PageAddress> app_address(const std::vector<std::string>& edge_arguments) {
    constexpr std::string_view prefix = "--app=";
    for (std::string_view argument : edge_arguments) {
        if (argument.starts_with(prefix)) return parse_page_address(argument.substr(prefix.size()));
    }
    return std::nullopt;
}

std::optional<UninstallPage> start_uninstall_page(const fs::path& program, const Sandbox& sandbox) {
    copy_program(program);
    std::optional<Process> process = Process::start(program, {L"--uninstall"}, sandbox.environment());
    if (!process) return std::nullopt;
    const std::optional<std::vector<std::string>> edge = wait_for_edge_start(sandbox.edge_log(), 20s);
    const std::optional<PageAddress> page = edge ? app_address(*edge) : std::nullopt;
    if (!page) {
        std::fprintf(stderr, "the uninstall page of %ls opened no app window with a port\n",
                     program.c_str());
        return std::nullopt;
    }
    return UninstallPage{.process = std::move(*process), .port = *page};
}

}  // namespace tessarine::test
