// Explorer is told once that the file associations changed: after the post-install script has
// run, and after the uninstall has removed the registry keys, in both uninstall courses. The
// program under test gets the recording shell32 stand-in in this program's Wine prefix.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

constexpr std::wstring_view kProductKeys[] = {
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine",
    L"Software\\Classes\\.tessarine",
    L"Software\\Classes\\Tessarine.Board",
};

// SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr), with the number of scripts
// that had run and which of the three keys were there at that moment.
std::string refresh(int scripts_run, std::string_view keys_present) {
    return "08000000 0000 0 0 ps=" + std::to_string(scripts_run) +
           " keys=" + std::string(keys_present);
}

void reg(std::vector<std::wstring> arguments) {
    wchar_t folder[MAX_PATH];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    arguments.push_back(L"/f");
    auto process = Process::start(fs::path(std::wstring(folder, n)) / L"reg.exe", arguments, {});
    ASSERT_TRUE(process);
    ASSERT_EQ(process->wait(30s), 0u);
}

class ShellRefresh : public testing::Test {
protected:
    void SetUp() override {
        // The stand-in, for Tessarine.exe only: the tools it starts keep Wine's own shell32.
        ASSERT_NO_FATAL_FAILURE(
            reg({L"add", L"HKCU\\Software\\Wine\\AppDefaults\\Tessarine.exe\\DllOverrides", L"/v",
                 L"shell32", L"/d", L"native"}));
        std::wstring keys;
        for (std::wstring_view key : kProductKeys)
            keys += (keys.empty() ? L"" : L";") + std::wstring(key);
        environment_ = sandbox_.environment();
        environment_.push_back({L"TESSARINE_FAKE_SHELL_LOG", log_.native()});
        environment_.push_back({L"TESSARINE_FAKE_SHELL_KEYS", keys});
    }

    std::vector<std::string> calls() const { return read_lines(log_); }

    void add_product_keys() {
        for (std::wstring_view key : kProductKeys) {
            ASSERT_NO_FATAL_FAILURE(
                reg({L"add", L"HKCU\\" + std::wstring(key), L"/ve", L"/d", L"x"}));
        }
    }

    Sandbox sandbox_{"shell-refresh"};
    fs::path log_ = sandbox_.root / "shell.log";
    Environment environment_;
};

TEST_F(ShellRefresh, OnceAfterThePostInstallScriptHasRun) {
    struct Case {
        std::string body;
        std::vector<std::string> expected;
    };
    // The stand-in carries out the script's registry lines, so the keys are there at the call.
    const Case cases[] = {
        // The stand-in does nothing; the program makes the file type, then tells Explorer once.
        {R"({"desktop":false,"startMenu":false,"launch":false,"startFresh":false})",
         {refresh(1, "111")}},
        // No script, no change to the file type: nothing to announce.
        {R"({"desktop":false,"startMenu":false,"launch":false,"startFresh":false,"skipRegistry":true})",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::error_code ignored;
        fs::remove(log_, ignored);
        fs::remove(sandbox_.powershell_log(), ignored);
        for (std::wstring_view key : kProductKeys) {
            RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(key).c_str());
        }
        Environment extra(environment_.end() - 2, environment_.end());
        extra.emplace_back(L"TESSARINE_FAKE_PS_SCRIPT", L"run");
        auto session = SetupSession::start(sandbox_, {}, extra);
        ASSERT_TRUE(session);
        std::string reply =
            session->send(request("POST", "/api/setup/install", c.body)).value_or("");
        EXPECT_EQ(reply_status(reply), 200) << reply;
        EXPECT_EQ(calls(), c.expected);
        session->close();
    }
}

TEST_F(ShellRefresh, OnceAfterTheUninstallRemovedItsKeysInBothCourses) {
    // The silent course, and the page's run request (after the stop command, one PowerShell run).
    ASSERT_NO_FATAL_FAILURE(add_product_keys());
    const fs::path silent = sandbox_.root / "silent" / "Tessarine.exe";
    copy_program(silent);
    auto process = Process::start(silent, {L"--uninstall", L"--keep-boards"}, environment_);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->wait(60s), 0u);
    EXPECT_EQ(calls(), std::vector<std::string>{refresh(0, "000")});

    std::error_code ignored;
    fs::remove(log_, ignored);
    ASSERT_NO_FATAL_FAILURE(add_product_keys());
    const fs::path page = sandbox_.root / "page" / "Tessarine.exe";
    copy_program(page);
    auto session = Process::start(page, {L"--uninstall"}, environment_);
    ASSERT_TRUE(session);
    auto edge = wait_for_edge_start(sandbox_.edge_log(), 20s);
    ASSERT_TRUE(edge);
    auto port = app_address(*edge);
    ASSERT_TRUE(port);
    EXPECT_TRUE(calls().empty()) << "nothing before the run request";
    std::string reply =
        talk(*port, request("POST", "/api/uninstall/run", R"({"wipeDocs":false})")).value_or("");
    EXPECT_EQ(reply_body(reply), R"({"ok":true,"wipeDocs":false})");
    EXPECT_EQ(calls(), std::vector<std::string>{refresh(1, "000")});
    talk(*port, request("POST", "/api/uninstall/close?explicit=1"));
    EXPECT_EQ(session->wait(20s), 0u);
    EXPECT_EQ(calls().size(), 1u);
}

}  // namespace
}  // namespace tessarine::test
