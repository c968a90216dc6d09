// scan_bench: what the setup page waits for, measured under Wine against baselines taken in the
// same run.
//
// 1. The board scan (count_boards) over a tree of 10,000 entries, against a bare listing of the
//    same tree that goes one level deep as the scan does. The goal is a ratio of at most 1.3.
// 2. The install transaction over the setup API of the real Tessarine.exe, with the PowerShell
//    stand-in answering at once, and the share of it that the copy of the executable takes: the
//    same install done by the installed copy into its own folder (which skips the copy), and a bare
//    copy of the file.
//
// Run through the build's Wine wrapper (cmake --build BUILD --target run_benchmarks), so that the
// stand-ins are in the prefix. Prints one line per figure; exits with 2 when a measurement could
// not be taken.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/windows.h"
#include "listing.h"
#include "measure.h"
#include "storage/board_scan.h"
#include "support/fs_path.h"
#include "support/harness.h"
#include "support/stand_in_log.h"

namespace tessarine::test {
namespace {

using bench::Clock;
using bench::median;
using bench::milliseconds;

constexpr int kTopBoards = 2000;
constexpr int kTopOthers = 1000;
constexpr int kFolders = 100;
constexpr int kBoardsPerFolder = 50;
constexpr int kOthersPerFolder = 19;
constexpr int kEntries =
    kTopBoards + kTopOthers + kFolders * (1 + kBoardsPerFolder + kOthersPerFolder);
static_assert(kEntries == 10000);
constexpr std::uint64_t kBoards = kTopBoards + kFolders * kBoardsPerFolder;

double time_once(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return milliseconds(Clock::now() - start);
}

// Says why a measurement could not be taken; gives false for the caller to return.
bool fail(const std::string& why) {
    std::fprintf(stderr, "scan_bench: %s\n", why.c_str());
    return false;
}

void make_tree(const fs::path& root) {
    char name[64];
    for (int i = 0; i < kTopBoards; ++i) {
        std::snprintf(name, sizeof name, "board %04d.tessarine", i);
        write_file(root / name, "{}");
    }
    for (int i = 0; i < kTopOthers; ++i) {
        std::snprintf(name, sizeof name, "note %04d.txt", i);
        write_file(root / name, "x");
    }
    for (int f = 0; f < kFolders; ++f) {
        std::snprintf(name, sizeof name, "folder %03d", f);
        fs::path folder = root / name;
        for (int i = 0; i < kBoardsPerFolder; ++i) {
            std::snprintf(name, sizeof name, "board %02d.tessarine", i);
            write_file(folder / name, "{}");
        }
        for (int i = 0; i < kOthersPerFolder; ++i) {
            std::snprintf(name, sizeof name, "image %02d.png", i);
            write_file(folder / name, "x");
        }
    }
}

// The least a one-level walk with the scan's library does: every entry listed, and each that is
// a folder listed in turn.
std::uint64_t bare_listing(const fs::path& root) {
    std::uint64_t entries = 0;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        ++entries;
        if (std::error_code e; it->is_directory(e)) {
            for (fs::directory_iterator inner(it->path(), e); !e && inner != end;
                 inner.increment(e))
                ++entries;
        }
    }
    return entries;
}

// The same walk on the system's own listing, which reports each entry's attributes with its name.
std::uint64_t win32_listing(const fs::path& root) {
    std::uint64_t entries = 0;
    bench::list_folder(root.native(), [&](std::wstring_view name, DWORD attributes) {
        ++entries;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            bench::list_folder((root / name).native(),
                               [&](std::wstring_view, DWORD) { ++entries; });
    });
    return entries;
}

bool scan_benchmark() {
    Sandbox sandbox("bench-scan");
    const fs::path tree = sandbox.root / "boards";
    make_tree(tree);
    if (count_boards(test::to_path(tree), host::system_files()) != kBoards)
        return fail("count_boards miscounts the tree");
    if (bare_listing(tree) != kEntries || win32_listing(tree) != kEntries) {
        return fail("the listings miss entries");
    }

    constexpr int kRounds = 11;
    std::vector<double> scan, bare, win32;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate the order so that neither side always runs on a cache the other one warmed.
        auto s = [&] {
            scan.push_back(
                time_once([&] { (void)count_boards(test::to_path(tree), host::system_files()); }));
        };
        auto b = [&] { bare.push_back(time_once([&] { bare_listing(tree); })); };
        auto w = [&] { win32.push_back(time_once([&] { win32_listing(tree); })); };
        if (round % 2) {
            s(), b(), w();
        } else {
            w(), b(), s();
        }
    }
    const double s = median(scan), b = median(bare), w = median(win32);
    std::printf("scan: count_boards, %llu boards among %d entries: median %.2f ms over %d rounds\n",
                static_cast<unsigned long long>(kBoards), kEntries, s, kRounds);
    std::printf("scan: bare std::filesystem listing one level deep: median %.2f ms\n", b);
    std::printf("scan: bare Win32 FindFirstFileExW listing one level deep: median %.2f ms\n", w);
    std::printf("scan: ratio count_boards / bare listing = %.2fx (goal <= 1.3x: %s)\n", s / b,
                s / b <= 1.3 ? "met" : "missed");
    std::printf("scan: ratio count_boards / Win32 listing = %.2fx\n", s / w);
    return true;
}

std::string json_text(const fs::path& path) { return json_string(narrow(path.native())); }

// The time of one install over the session at `port`, or nothing when it failed.
std::optional<double> time_install(std::uint16_t port, const fs::path& install_dir,
                                   const fs::path& boards) {
    const std::string body =
        "{\"installDir\":" + json_text(install_dir) + ",\"boardsDir\":" + json_text(boards) +
        ",\"desktop\":true,\"startMenu\":true,\"launch\":false,\"startFresh\":false}";
    std::optional<std::string> reply;
    double time =
        time_once([&] { reply = talk(port, request("POST", "/api/setup/install", body)); });
    if (!reply || reply_body(*reply) != R"({"ok":true,"launched":false})") {
        fail("an install failed: " + reply.value_or("no connection"));
        return std::nullopt;
    }
    return time;
}

bool install_benchmark() {
    Sandbox sandbox("bench-install");
    const fs::path boards = sandbox.default_boards();
    // The installed copy lives here and reinstalls into its own folder, which skips the copy.
    const fs::path own_dir = sandbox.localappdata / "Programs" / "Tessarine";
    // The build's Tessarine.exe installs here, copying itself each time.
    const fs::path other_dir = sandbox.root / "Other" / "Tessarine";
    const fs::path bare_copy = sandbox.root / "Bare" / "Tessarine.exe";
    fs::create_directories(bare_copy.parent_path());
    // The stand-in answers at once and, apart from the first install, logs nothing.
    const Environment quiet{{L"TESSARINE_FAKE_PS_LOG", std::nullopt}};
    constexpr int kRounds = 21;

    // Every session is closed before its scope ends, also when a measurement failed; the session
    // objects end their processes in any case.
    {
        // The first install puts the copy in place, with the log on to be sure that the PowerShell
        // stand-in, not Wine's stub, answers.
        auto session = SetupSession::start(sandbox);
        if (!session) return fail("the setup session did not start");
        bool installed = time_install(session->port, own_dir, boards).has_value();
        session->close();
        if (!installed) return false;
        auto runs = read_stand_in_log(sandbox.powershell_log());
        if (!runs || runs->size() != 1) {
            return fail("the PowerShell stand-in did not run; is it installed in the prefix?");
        }
    }

    auto build_copy = SetupSession::start(sandbox, {}, quiet);
    if (!build_copy) return fail("the setup session did not start");
    const fs::path port_file = sandbox.root / "installed-port.txt";
    Environment environment = sandbox.environment();
    environment.insert(environment.end(), quiet.begin(), quiet.end());
    auto installed_copy = Process::start(own_dir / "Tessarine.exe",
                                         {L"--setup-no-browser", port_file.native()}, environment);
    auto installed_port = wait_for_port_file(port_file, 20s);

    // The three measurements take turns, so that a change in the machine's load meets all three.
    std::vector<double> with_copy, without_copy, copies;
    bool measured = installed_copy && installed_port;
    if (!measured) fail("the installed copy did not start");
    for (int round = 0; measured && round < kRounds; ++round) {
        auto with = time_install(build_copy->port, other_dir, boards);
        auto without = time_install(*installed_port, own_dir, boards);
        bool copied = false;
        copies.push_back(time_once(
            [&] { copied = CopyFileW(tessarine_exe().c_str(), bare_copy.c_str(), FALSE); }));
        measured = with && without && (copied || fail("the bare copy failed"));
        if (measured) {
            with_copy.push_back(*with);
            without_copy.push_back(*without);
        }
    }
    build_copy->close();
    if (installed_port) talk(*installed_port, request("POST", "/api/setup/close?explicit=1"));
    if (installed_copy) installed_copy->wait(10s);
    if (!measured) return false;

    const double with = median(with_copy), without = median(without_copy), copy = median(copies);
    std::printf(
        "install: median %.2f ms per install over %d rounds (desktop and Start menu, PowerShell "
        "stand-in answering at once)\n",
        with, kRounds);
    std::printf("install: by the installed copy into its own folder (no copy): median %.2f ms\n",
                without);
    std::printf("install: bare CopyFileW of Tessarine.exe (%llu bytes): median %.2f ms\n",
                static_cast<unsigned long long>(fs::file_size(tessarine_exe())), copy);
    std::printf(
        "install: share of the copy = %.1f%% (bare copy / install); %.1f%% (with minus without "
        "copy)\n",
        100 * copy / with, 100 * (with - without) / with);
    return true;
}

}  // namespace
}  // namespace tessarine::test

int wmain() {
    bool scanned = tessarine::test::scan_benchmark();
    std::fflush(stdout);
    bool installed = tessarine::test::install_benchmark();
    return scanned && installed ? 0 : 2;
}
