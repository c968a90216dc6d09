// Upgrades: a newer setup started while an older one shows its page, and an upgrade into another
// folder. Each ends with the newest program in place and no older copy left runnable. These tests
// change HKCU, so they have a Wine prefix of their own and run one at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "page/page_lock_name.h"
#include "support/harness.h"
#include "support/installed_state.h"
#include "support/test_window.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::HasSubstr;

class Upgrade : public InstallSequence {
protected:
    Upgrade() : InstallSequence("upgrade") {}
};

TEST_F(Upgrade, ANewerSetupTakesOverTheOlderPageAndInstallsTheNewerProgram) {
    const fs::path older = sandbox_.root / "old" / "TessarineSetup.exe";
    write_build_of_version(older, "0.9.9");
    ASSERT_EQ(run(older, {L"--silent"}), 0u);
    ASSERT_EQ(entry_value(L"DisplayVersion"), "0.9.9");
    const fs::path installed = default_dir() / "Tessarine.exe";

    // The installed copy's page, with its lock, as its Start-menu shortcut shows it.
    auto old_page = open_page(installed, {}, 1, L"Install Tessarine");
    ASSERT_TRUE(old_page);
    ASSERT_TRUE(eventually(
        [] { return FindWindowW(L"TessarineFakeEdgeWindow", L"Install Tessarine") != nullptr; },
        10s));
    const fs::path newer = sandbox_.root / "downloads" / "TessarineSetup.exe";
    copy_program(newer);
    const fs::path log = sandbox_.root / "newer.log";
    auto new_session = Process::start(newer, {L"--log", log.native()}, environment());
    ASSERT_TRUE(new_session);

    EXPECT_EQ(old_page->process.wait(20s), 0u) << "the older session was asked to close";
    EXPECT_TRUE(eventually(
        [] { return FindWindowW(L"TessarineFakeEdgeWindow", L"Install Tessarine") == nullptr; },
        10s))
        << "and its page window";
    std::optional<PageAddress> port = nth_page_port(2);
    ASSERT_TRUE(port) << "the newer setup shows its own page";
    EXPECT_THAT(reply_body(talk(*port, request("GET", "/")).value_or("")), HasSubstr("1.0.0"));
    const std::string reply =
        talk(*port,
             request("POST", "/api/setup/install",
                     R"({"desktop":true,"startMenu":true,"launch":false,"startFresh":false})"))
            .value_or("");
    EXPECT_EQ(reply_body(reply), R"({"ok":true,"launched":false})") << reply;
    talk(*port, request("POST", "/api/setup/close?explicit=1"));
    EXPECT_EQ(new_session->wait(10s), 0u);

    expect_newest_in_place(default_dir());
    EXPECT_EQ(entry_value(L"DisplayVersion"), "1.0.0");
    EXPECT_THAT(read_file(log).value_or(""),
                HasSubstr("\tpage lock\ttaking over\tsetup page of version 0.9.9"));
}

TEST_F(Upgrade, APageThatTellsNothingIsTakenForAnOlderBuildAndClosedByItsWindow) {
    // A session of a build from before pages told who they are: it holds the lock, shows its page
    // window, and ends when that window closes, as its page's unload ends it. Beside it, a window
    // of the app itself, whose title also ends in the product's name, must be left alone.
    HANDLE lock =
        CreateMutexW(nullptr, FALSE, page_lock_name(sandbox_.localappdata.native()).c_str());
    ASSERT_NE(lock, nullptr);
    TestWindow old_page(L"Install Tessarine");
    TestWindow app(L"Board - Tessarine");
    ASSERT_NE(old_page.window(), nullptr);
    auto newer = Process::start(tessarine_exe(), {}, environment());
    ASSERT_TRUE(newer);

    EXPECT_TRUE(eventually([&] { return !IsWindow(old_page.window()); }, 10s))
        << "the older page's window was asked to close";
    CloseHandle(lock);
    std::optional<PageAddress> port = nth_page_port(1);
    ASSERT_TRUE(port) << "the newer setup shows its own page once the lock is free";
    EXPECT_TRUE(IsWindow(app.window()));
    talk(*port, request("POST", "/api/setup/close?explicit=1"));
    EXPECT_EQ(newer->wait(10s), 0u);
}

TEST_F(Upgrade, AnUpgradeIntoASecondFolderTakesTheOldProgramAway) {
    const fs::path old_setup = sandbox_.root / "old" / "TessarineSetup.exe";
    write_old_build(old_setup);
    ASSERT_EQ(run(old_setup, {L"--silent"}), 0u);
    ASSERT_TRUE(fs::exists(default_dir() / "Tessarine.exe"));

    const fs::path second = sandbox_.root / "Apps" / "Tessarine";
    const fs::path log = sandbox_.root / "upgrade.log";
    ASSERT_EQ(run(tessarine_exe(),
                  {L"--silent", L"--install-dir", second.native(), L"--log", log.native()}),
              0u);
    EXPECT_FALSE(fs::exists(default_dir())) << testing::PrintToString(tree_state(default_dir()));
    EXPECT_THAT(read_file(log).value_or(""),
                HasSubstr("\tearlier install folder " + narrow(default_dir().native()) +
                          "\tremoved\tdeleted 3 of the program's files"));
    expect_newest_in_place(second);

    // Once more into a third folder, without a desktop shortcut: the second folder keeps the
    // user's file and only that, and the desktop shortcut to its program goes.
    write_file(second / "notes.txt", "mine");
    const fs::path third = sandbox_.root / "More Apps" / "Tessarine";
    ASSERT_EQ(run(tessarine_exe(),
                  {L"--silent", L"--install-dir", third.native(), L"--no-desktop-shortcut"}),
              0u);
    EXPECT_THAT(tree_state(second), testing::ElementsAre("notes.txt = mine"));
    EXPECT_FALSE(fs::exists(shell_desktop() / "Tessarine.lnk"));
    EXPECT_TRUE(holds_only_a_fresh_install(third));
    EXPECT_EQ(entry_value(L"InstallLocation"), narrow(third.native()));
    EXPECT_EQ(read_shortcut(sandbox_.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" /
                            "Tessarine" / "Tessarine.lnk"),
              shortcut_to(third));
}

}  // namespace
}  // namespace tessarine::test
