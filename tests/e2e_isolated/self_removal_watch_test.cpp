// The self-removal of both uninstall courses, watched as a debugger watches a program: every
// process that the program and the processes it starts start, with its command line. The watch
// debugs those processes, so these tests have a Wine prefix of their own, apart from the other
// uninstall tests; they change HKCU too.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/product.h"
#include "support/harness.h"
#include "support/installed_state.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

class SelfRemovalWatch : public testing::Test {
protected:
    Sandbox sandbox_{"removal-watch"};
};

// The words of a command line, in lower case: runs of letters and digits.
std::set<std::string> words_of(std::wstring_view line) {
    std::set<std::string> words;
    std::string word;
    for (wchar_t c : std::wstring(line) + L" ") {
        if (c < 128 && std::isalnum(static_cast<unsigned char>(c))) {
            word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        } else if (!word.empty()) {
            words.insert(std::exchange(word, {}));
        }
    }
    return words;
}

// The commands that detection rules look for in a process's command line, when a program starts
// a command processor that waits and then deletes.
constexpr std::string_view kFlaggedWords[] = {"ping", "del", "choice", "timeout", "rmdir", "erase"};

// The command lines that hold a flagged word.
std::vector<std::string> flagged(const std::vector<std::wstring>& lines) {
    std::vector<std::string> found;
    for (const std::wstring& line : lines) {
        const std::set<std::string> words = words_of(line);
        if (std::ranges::any_of(kFlaggedWords, [&](std::string_view w) {
                return words.contains(std::string(w));
            })) {
            found.push_back(narrow(line));
        }
    }
    return found;
}

TEST_F(SelfRemovalWatch, SelfRemovalByACopyStartsNoDeletingCommandAndLeavesNothing) {
    // The silent course removes at once, the page course once its page has closed.
    for (const bool page : {false, true}) {
        SCOPED_TRACE(page ? "page" : "silent");
        const fs::path program = install_program(sandbox_);
        const fs::path folder = program.parent_path();
        const fs::path log = sandbox_.root / "uninstall.log";
        fs::remove(log);
        fs::remove(sandbox_.edge_log());
        std::vector<std::wstring> arguments{L"--uninstall", L"--log", log.native()};
        if (!page) arguments.push_back(L"--keep-boards");
        ProcessWatch watch(program, arguments, sandbox_.environment());
        ASSERT_TRUE(watch.started(20s));
        if (page) {
            auto edge = wait_for_edge_start(sandbox_.edge_log(), 20s);
            ASSERT_TRUE(edge);
            auto port = app_address(*edge);
            ASSERT_TRUE(port);
            std::string reply =
                talk(*port, request("POST", "/api/uninstall/run", R"({"wipeDocs":false})"))
                    .value_or("");
            EXPECT_EQ(reply_status(reply), 200) << reply;
            EXPECT_EQ(
                reply_status(talk(*port, request("POST", "/api/uninstall/close")).value_or("")),
                200);
        }
        EXPECT_EQ(watch.wait(20s), 0u);
        const auto ended = std::chrono::steady_clock::now();
        EXPECT_TRUE(eventually([&] { return !fs::exists(folder); }, 8s))
            << "left: " << testing::PrintToString(tree_state(folder));
        std::optional<std::vector<std::wstring>> started = watch.descendants(30s);
        ASSERT_TRUE(started) << "a process started by the uninstall still runs";
        // Without their quotes, which only a path with a space takes.
        std::vector<std::string> lines;
        for (const std::wstring& line : *started) {
            lines.push_back(narrow(line));
            std::erase(lines.back(), '"');
        }
        EXPECT_THAT(flagged(*started), IsEmpty()) << testing::PrintToString(lines);
        // The copy ran from the temporary folder, and handed its file's handle to a command that
        // only ends.
        const std::string temp = narrow(sandbox_.temp.native());
        EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) {
            return line.starts_with(temp + "\\" +
                                    std::string(product::kRemovalCopyPrefix.text())) &&
                   line.contains(".exe " + std::string(product::kRemovalCopyOption.text()) + " ");
        })) << testing::PrintToString(lines);
        EXPECT_THAT(lines, testing::Contains(testing::EndsWith("\\cmd.exe /c exit")));
        std::this_thread::sleep_until(ended + 5s);
        EXPECT_THAT(removal_copies(sandbox_.temp), IsEmpty());
        EXPECT_THAT(read_file(log).value_or(""), HasSubstr("\tself-removal\tstarted\tby " + temp));
    }
}

TEST_F(SelfRemovalWatch, WithoutACopyTheDelayedCommandRemovesTheFilesAndTheLogSaysWhy) {
    const fs::path program = install_program(sandbox_);
    const fs::path folder = program.parent_path();
    const fs::path log = sandbox_.root / "uninstall.log";
    // A temporary folder that is not a full path takes no copy.
    Environment environment = sandbox_.environment();
    environment.push_back({L"TMP", L"."});
    ProcessWatch watch(program, {L"--uninstall", L"--keep-boards", L"--log", log.native()},
                       environment);
    EXPECT_EQ(watch.wait(20s), 0u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(folder); }, 40s))
        << "left: " << testing::PrintToString(tree_state(folder));
    // The watch sees the command processor's command line, and what a detection rule flags in it.
    std::optional<std::vector<std::wstring>> started = watch.descendants(60s);
    ASSERT_TRUE(started);
    EXPECT_THAT(flagged(*started), testing::Contains(testing::HasSubstr(" /D /V:OFF /C ping ")));
    EXPECT_THAT(flagged(*started), testing::Contains(testing::StartsWith("ping 127.0.0.1 -n 3")));
    const std::vector<std::string> steps = steps_of(log);
    EXPECT_THAT(steps, testing::Contains("self-removal by a copy\tnot started\tTMP is not a full "
                                         "path: ."));
    EXPECT_THAT(steps, testing::Contains(testing::StartsWith(
                           "self-removal\tstarted: cmd /D /V:OFF /C ping 127.0.0.1 -n 3")));
}

}  // namespace
}  // namespace tessarine::test
