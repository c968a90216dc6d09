// removal_bench: how soon an uninstall's own files and folder are gone after the program has
// ended, by the copy of the program in the temporary folder against the delayed command of
// cmd.exe that it replaces, measured in the same run under Wine.
//
// Each round installs the three files in a folder of its own and runs the silent uninstall
// (--uninstall --keep-boards) of that install twice, once each way, the order alternating: the
// delayed command is what the program does when no copy can be placed, here because TMP is not a
// full path. The time runs from the program's exit, which the silent course reaches at once, to
// the folder's removal, polled every 5 ms. Also checks that no copy is left in the temporary
// folder. Run it with
//   cmake --build BUILD --target run_removal_bench
// Exits with 2 when a measurement could not be taken.

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "measure.h"
#include "support/harness.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using bench::Clock;
using bench::median;
using bench::milliseconds;
using bench::percentile;

constexpr int kRounds = 20;

// The milliseconds from the program's exit to the removal of its folder, or nothing.
std::optional<double> remove_once(const Sandbox& sandbox, const fs::path& folder, bool copy) {
    copy_program(folder / "Tessarine.exe");
    write_file(folder / "Tessarine.ico", "icon");
    write_file(folder / "WebView2Loader.dll", "loader");
    Environment environment = sandbox.environment();
    if (!copy) environment.push_back({L"TMP", L"."});
    auto process =
        Process::start(folder / "Tessarine.exe", {L"--uninstall", L"--keep-boards"}, environment);
    if (!process || process->wait(30s) != 0u) return std::nullopt;
    const auto ended = Clock::now();
    while (fs::exists(folder)) {
        if (Clock::now() - ended > 60s) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    return milliseconds(Clock::now() - ended);
}

bool run() {
    Sandbox sandbox("removal-bench");
    std::vector<double> by_copy, by_command;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool copy = (round + turn) % 2 == 0;
            const fs::path folder =
                sandbox.root / ("round " + std::to_string(round) + (copy ? " copy" : " command")) /
                "Tessarine";
            std::optional<double> took = remove_once(sandbox, folder, copy);
            if (!took) {
                std::fprintf(stderr, "removal_bench: round %d (%s) did not remove %s\n", round,
                             copy ? "copy" : "command", narrow(folder.native()).c_str());
                return false;
            }
            (copy ? by_copy : by_command).push_back(*took);
        }
    }
    // The last copy's file goes when its last handle closes, shortly after the removal.
    std::this_thread::sleep_for(5s);
    int left = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.temp)) {
        if (entry.path().filename().native().starts_with(L"TessarineRemoval-")) ++left;
    }
    const double copy_p50 = median(by_copy), copy_p95 = percentile(by_copy, 0.95);
    const double command_p50 = median(by_command), command_p95 = percentile(by_command, 0.95);
    std::printf(
        "removal: by the copy in the temporary folder: p50 %.0f ms, p95 %.0f ms over %d runs\n",
        copy_p50, copy_p95, kRounds);
    std::printf(
        "removal: by the delayed command of cmd.exe: p50 %.0f ms, p95 %.0f ms over %d runs\n",
        command_p50, command_p95, kRounds);
    std::printf(
        "removal: ratio copy / command = %.2fx at p50, %.2fx at p95 (goal p95 <= 2000 ms: %s)\n",
        copy_p50 / command_p50, copy_p95 / command_p95, copy_p95 <= 2000 ? "met" : "missed");
    std::printf("removal: copies left in the temporary folder 5 s after the last run: %d\n", left);
    return left == 0;
}

}  // namespace
}  // namespace tessarine::test

int wmain() { return tessarine::test::run() ? 0 : 2; }
