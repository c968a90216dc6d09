// The real Tessarine.exe acting on the product's own install by what it is: folder texts that
// Windows or the shell would change, and installs that run at the same moment. The state is read
// back from the prefix. These tests change HKCU, so they have a prefix of their own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <future>

#include "support/harness.h"
#include "support/installed_state.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::HasSubstr;

std::string text(const fs::path& path) { return narrow(path.native()); }

constexpr std::array<const char*, 3> kProductFiles{"Tessarine.exe", "Tessarine.ico",
                                                   "WebView2Loader.dll"};

class ByIdentity : public testing::Test {
protected:
    void SetUp() override {
        delete_product_keys();
        fs::remove(shell_desktop() / "Tessarine.lnk");
    }
    void TearDown() override {
        delete_product_keys();
        fs::remove(shell_desktop() / "Tessarine.lnk");
    }

    Environment environment() const {
        Environment environment = sandbox_.environment();
        environment.emplace_back(L"TESSARINE_FAKE_PS_SCRIPT", L"run");
        return environment;
    }
    std::optional<Process> start(const std::vector<std::wstring>& arguments,
                                 const fs::path& program = tessarine_exe()) const {
        return Process::start(program, arguments, environment());
    }
    std::optional<std::uint32_t> run(const std::vector<std::wstring>& arguments,
                                     const fs::path& program = tessarine_exe()) const {
        std::optional<Process> process = start(arguments, program);
        if (!process) return std::nullopt;
        return process->wait(90s);
    }
    // The product files that lie in `folder`.
    static std::vector<std::string> product_files_in(const fs::path& folder) {
        std::vector<std::string> found;
        for (const char* name : kProductFiles) {
            if (fs::exists(folder / name)) found.push_back(name);
        }
        return found;
    }

    Sandbox sandbox_{"identity"};
};

TEST_F(ByIdentity, FolderTextsThatWindowsOrTheShellWouldChangeAreRefusedWithNothingMade) {
    const fs::path apps = sandbox_.root / "apps";
    const fs::path log = sandbox_.root / "install.log";
    for (const wchar_t* name : {L"T...", L"T  ", L"%1", L"a%USERNAME%b"}) {
        const std::wstring folder = (apps / L"x").native() + L"\\" + name;
        SCOPED_TRACE(narrow(folder));
        EXPECT_EQ(run({L"--silent", L"--install-dir", folder, L"--log", log.native()}), 1u);
        EXPECT_THAT(read_file(log).value_or(""), HasSubstr("cannot be made as it is written"));
    }
    // The boards folder's names, too; a % there reaches no command.
    const std::wstring boards = (apps / L"boards").native() + L"\\B. ";
    EXPECT_EQ(run({L"--silent", L"--boards-dir", boards}), 1u);

    // The page gives its sentence for the same folders and makes nothing either.
    std::optional<SetupSession> page = SetupSession::start(sandbox_);
    ASSERT_TRUE(page);
    for (const char* name : {"T...", "%1"}) {
        const std::string folder = text(apps / "x") + "\\" + name;
        std::string json;
        for (char c : folder) json += c == '\\' ? std::string("\\\\") : std::string(1, c);
        const std::string reply =
            page->send(request("POST", "/api/setup/install",
                               "{\"installDir\":\"" + json + "\",\"desktop\":true}"))
                .value_or("");
        EXPECT_THAT(reply, HasSubstr("500")) << reply;
        EXPECT_THAT(reply_body(reply), HasSubstr("cannot be made as it is written")) << reply;
    }
    page->close();

    EXPECT_FALSE(fs::exists(apps)) << testing::PrintToString(tree_state(apps));
    EXPECT_FALSE(fs::exists(sandbox_.localappdata / "Programs"));
    EXPECT_FALSE(fs::exists(sandbox_.default_boards()));
    EXPECT_EQ(entry_value(L"InstallLocation"), std::nullopt);
    EXPECT_FALSE(fs::exists(shell_desktop() / "Tessarine.lnk"));
}

TEST_F(ByIdentity, TwoSilentInstallsAtOnceLeaveOneWholeInstallTheEntrys) {
    const std::array<fs::path, 2> folders{sandbox_.root / "first" / "Tessarine",
                                          sandbox_.root / "second" / "Tessarine"};
    std::array<std::optional<Process>, 2> runs;
    for (std::size_t i = 0; i < 2; ++i) {
        runs[i] = start({L"--silent", L"--install-dir", folders[i].native(), L"--log",
                         (sandbox_.root / ("install" + std::to_string(i) + ".log")).native()});
        ASSERT_TRUE(runs[i]);
    }
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(runs[i]->wait(120s), 0u) << i;

    // The later one found the earlier as an earlier install and took it away.
    const std::optional<std::string> location = entry_value(L"InstallLocation");
    ASSERT_TRUE(location);
    const std::size_t kept = *location == text(folders[0]) ? 0 : 1;
    ASSERT_EQ(*location, text(folders[kept]));
    EXPECT_TRUE(holds_only_a_fresh_install(folders[kept]));
    EXPECT_TRUE(entry_and_shortcuts_name(sandbox_, folders[kept]));
    EXPECT_THAT(product_files_in(folders[1 - kept]), testing::IsEmpty());
    EXPECT_THAT(read_file(sandbox_.root / ("install" + std::to_string(1 - kept) + ".log"))
                        .value_or("") +
                    read_file(sandbox_.root / ("install" + std::to_string(kept) + ".log"))
                        .value_or(""),
                HasSubstr("install lock\theld by another install for this user\twaiting"));
}

}  // namespace
}  // namespace tessarine::test
