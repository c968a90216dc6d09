// The install's dealings with the user's folders, driven over the setup API of the real
// Tessarine.exe: the fresh start moves only boards, folder texts that name no one folder are
// refused, and two installs at once keep to their own scripts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "host/windows.h"
#include "support/boards_folders.h"
#include "support/harness.h"
#include "support/stand_in_log.h"

namespace tessarine::test {
namespace {

using testing::IsEmpty;

// The native form of a path is wide on Windows, so narrow() does the one conversion here, and the
// result can be compared with reply bodies and page text, which are narrow.
std::string text(const fs::path& path) { return narrow(path.native()); }

// Takes the folders as texts, not paths, so that a test can send an empty or relative text exactly
// as it stands. The flags are put in unescaped before the closing brace, so they must be empty or
// start with a comma: ,"startFresh":true ends the body as "launch":false,"startFresh":true}.
std::string install_body(std::string_view install_dir, std::string_view boards,
                         std::string_view flags = {}) {
    return "{\"installDir\":" + json_string(install_dir) + ",\"boardsDir\":" + json_string(boards) +
           R"(,"desktop":true,"startMenu":true,"launch":false)" + std::string(flags) + "}";
}

// A lost connection becomes a text that is no success body, so the caller's comparison fails and
// shows it, and no empty optional is read.
std::string install(const SetupSession& session, std::string_view body) {
    return session.send(request("POST", "/api/setup/install", body)).value_or("<no connection>");
}

// The one archive folder that the fresh start made beside the older ones.
std::optional<fs::path> new_archive(const fs::path& boards, const std::set<std::string>& before) {
    // Works by subtraction: with pre-fresh-start-1000 given as before, a listing of that name and
    // pre-fresh-start-2000 leaves the second. Erasing a name that is absent does nothing, so a
    // lost older archive goes unnoticed here and must be checked by the caller.
    std::set<std::string> now = names_in(boards / ".backups");
    for (const std::string& name : before) now.erase(name);
    // The size is tested first because begin() of an empty set may not be read. No new archive and
    // two new ones both give nothing.
    if (now.size() != 1 || !now.begin()->starts_with("pre-fresh-start-")) return std::nullopt;
    return boards / ".backups" / *now.begin();
}

TEST(FreshStart, MovesOnlyTheBoardsOfEveryKindOfFolder) {
    // The number of cases is known only once a sandbox exists, as the cases are built from it. The
    // loop therefore makes one sandbox more than there are cases and leaves on that last pass:
    // three cases take four sandboxes.
    for (std::size_t i = 0;; ++i) {
        Sandbox sandbox("fresh-start");
        const std::vector<BoardsFolderCase> cases = boards_folder_cases(sandbox);
        if (i == cases.size()) break;
        const BoardsFolderCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Keeps what was laid out in three lists: the user's files and the earlier archive, which
        // must stay intact, and the boards, which must leave their places.
        const MixedFolder laid = lay_out_boards_and_files(c.folder);
        auto session = SetupSession::start(sandbox, {}, one_drive_environment(sandbox));
        ASSERT_TRUE(session);
        const fs::path install_dir = sandbox.localappdata / "Programs" / "Tessarine";

        const std::string reply = install(
            *session, install_body(text(install_dir), text(c.folder), R"(,"startFresh":true)"));
        session->close();

        EXPECT_TRUE(is_installed_body(reply_body(reply), false));
        EXPECT_TRUE(fs::is_regular_file(install_dir / "Tessarine.exe")) << "the install stays";
        EXPECT_EQ(read_file(install_dir / "Tessarine.exe"), read_file(tessarine_exe()));
        EXPECT_THAT(not_intact(c.folder, laid.users), IsEmpty());
        EXPECT_THAT(not_intact(c.folder, laid.archived), IsEmpty());
        EXPECT_THAT(present(c.folder, laid.boards), IsEmpty());
        // The older archive has to be named here. Left in the listing, it would stand beside the
        // new one, and two names give nothing.
        auto archive = new_archive(c.folder, {"pre-fresh-start-1000"});
        ASSERT_TRUE(archive) << testing::PrintToString(names_in(c.folder / ".backups"));
        // Each board keeps its place, relative to the boards folder, in the archive.
        for (const fs::path& board : laid.boards) {
            // A board's content is its own relative path, so a board that landed in another one's
            // place is caught as well as a missing one. The paths must be relative, since joining
            // an absolute one would drop the archive folder.
            EXPECT_EQ(read_file(*archive / board), narrow(board.native())) << text(board);
        }
        // Moving the boards must not take away the folder that held them.
        EXPECT_TRUE(fs::is_directory(c.folder / "Personal"));
        // The settings folder was cleared; a folder other than the default is recorded anew.
        EXPECT_EQ(read_file(sandbox.settings_file()),
                  c.own ? std::nullopt
                        : std::optional("{\"storageRoot\":" + json_string(text(c.folder)) + "}"));
    }
}

// An archive's name ends in the second of its making, so two fresh starts within one second want
// the same name. The second must take another name and not mix its boards into the first archive.
TEST(FreshStart, TwoInTheSameSecondKeepBothArchives) {
    Sandbox sandbox("fresh-start-twice");
    const fs::path boards = sandbox.root / "Boards";
    auto session = SetupSession::start(sandbox);
    ASSERT_TRUE(session);
    const std::string body = install_body(text(sandbox.localappdata / "Programs" / "Tessarine"),
                                          text(boards), R"(,"startFresh":true)");
    // Tried until the two fresh starts fall into one second.
    std::set<std::string> archives;
    // At most five tries. Each one empties the boards folder first, so archives of a try that
    // crossed a second boundary are not counted in the next.
    for (int attempt = 0; attempt < 5; ++attempt) {
        fs::remove_all(boards);
        write_file(boards / "a.tessarine", "first");
        const auto first = std::chrono::system_clock::now();
        ASSERT_TRUE(is_installed_body(reply_body(install(*session, body)), false));
        write_file(boards / "a.tessarine", "second");
        ASSERT_TRUE(is_installed_body(reply_body(install(*session, body)), false));
        const auto second = std::chrono::system_clock::now();
        // The two times enclose both installs, so equal whole seconds prove that both fell into
        // one: 10.2 and 10.9 both give 10. Times such as 10.8 and 11.1 are tried again, even if
        // the archives happened to share a second.
        if (std::chrono::floor<std::chrono::seconds>(first) ==
            std::chrono::floor<std::chrono::seconds>(second)) {
            archives = names_in(boards / ".backups");
            break;
        }
    }
    session->close();
    // If no try fell into one second the set is still empty, and the test fails here without
    // reading begin().
    ASSERT_EQ(archives.size(), 2u) << testing::PrintToString(archives);
    const std::string name = *archives.begin();
    // The set is sorted and a text sorts before its own extensions, so the plain name comes first
    // and the one with -2 second.
    EXPECT_EQ(*std::next(archives.begin()), name + "-2");
    EXPECT_EQ(read_file(boards / ".backups" / name / "a.tessarine"), "first");
    EXPECT_EQ(read_file(boards / ".backups" / (name + "-2") / "a.tessarine"), "second");
}

// The fresh start clears the settings folder, and here both the boards and the program lie inside
// it. The clearing has to leave them out, while window.json beside them shows that it took place.
TEST(FreshStart, BoardsAndAnInstallInsideTheSettingsFolderOutliveItsClearing) {
    Sandbox sandbox("fresh-start-settings");
    const fs::path settings = sandbox.appdata / "Tessarine";
    const fs::path boards = settings / "Boards";
    const fs::path install_dir = settings / "App";
    write_file(boards / "a.tessarine", "a");
    write_file(settings / "window.json", "{}");
    write_file(sandbox.settings_file(), R"({"storageRoot":"D:\\Elsewhere"})");
    auto session = SetupSession::start(sandbox);
    ASSERT_TRUE(session);
    EXPECT_TRUE(is_installed_body(
        reply_body(install(*session,
                           install_body(text(install_dir), text(boards), R"(,"startFresh":true)"))),
        false));
    session->close();

    auto archive = new_archive(boards, {});
    ASSERT_TRUE(archive);
    EXPECT_EQ(read_file(*archive / "a.tessarine"), "a");
    EXPECT_TRUE(fs::is_regular_file(install_dir / "Tessarine.exe"));
    EXPECT_FALSE(fs::exists(settings / "window.json"));
    // The exact text shows that the earlier record of another folder was replaced, not kept beside
    // the new one.
    EXPECT_EQ(read_file(sandbox.settings_file()),
              "{\"storageRoot\":" + json_string(text(boards)) + "}");
}

TEST(InstallFolders, TextsThatNameNoOneFolderAreRefusedAndNothingIsMade) {
    Sandbox sandbox("install-folders");
    write_file(sandbox.home / "Documents" / "thesis.docx", "mine");
    const std::string thesis = text(sandbox.home / "Documents" / "thesis.docx");
    const std::string good_install = text(sandbox.root / "Apps" / "Tessarine");
    const std::string good_boards = text(sandbox.root / "Boards");
    auto session = SetupSession::start(sandbox);
    ASSERT_TRUE(session);
    struct Case {
        std::string install_dir, boards, error;
    };
    // Starts with the quote that closes the folder text, so each case supplies the opening words,
    // the opening quote and the folder: Boards followed by this reads "Boards" is not a full path.
    const std::string full_path =
        "\" is not a full path. Give one that starts with a drive, such as C:\\, or with a network "
        "share, such as \\\\server\\share\\.";
    // Each case pairs one bad text with one good folder, so the refusal can only concern the bad
    // one. Z:Apps\Tessarine depends on the current folder of drive Z and \Apps\Tessarine on the
    // current drive, so neither names one fixed place.
    const Case cases[] = {
        {"Apps\\Tessarine", good_boards, "The install folder \"Apps\\Tessarine" + full_path},
        {"Z:Apps\\Tessarine", good_boards, "The install folder \"Z:Apps\\Tessarine" + full_path},
        {"\\Apps\\Tessarine", good_boards, "The install folder \"\\Apps\\Tessarine" + full_path},
        {"", good_boards, "The install folder is empty. Choose a folder."},
        {good_install, "Boards", "The boards folder \"Boards" + full_path},
        {good_install, "", "The boards folder is empty. Choose a folder."},
        {good_install, thesis,
         "The boards folder \"" + thesis + "\" is a file, not a folder. Choose a folder."},
        {thesis, good_boards,
         "The install folder \"" + thesis + "\" is a file, not a folder. Choose a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.install_dir + " | " + c.boards);
        // A fresh start is asked for too, so a refusal that came after the first changes would
        // show in the checks below.
        const std::string reply =
            install(*session, install_body(c.install_dir, c.boards, R"(,"startFresh":true)"));
        EXPECT_EQ(reply_status(reply), 500) << reply;
        EXPECT_EQ(reply_body(reply), "{\"ok\":false,\"error\":" + json_string(c.error) + "}");
    }
    session->close();
    // These are the good halves of the cases. Their absence shows that both texts are checked
    // before either folder is made.
    EXPECT_FALSE(fs::exists(sandbox.root / "Apps"));
    EXPECT_FALSE(fs::exists(sandbox.root / "Boards"));
    EXPECT_FALSE(fs::exists(sandbox.settings_file()));
    EXPECT_FALSE(fs::exists(sandbox.powershell_log())) << "no script ran";
    EXPECT_EQ(read_file(sandbox.home / "Documents" / "thesis.docx"), "mine");
}

TEST(InstallFolders, ARecordThatNamesNoOneFolderIsNotProposed) {
    for (const std::string& record :
         {std::string("Boards"), std::string("Z:Boards"), std::string("thesis.docx")}) {
        SCOPED_TRACE(record);
        Sandbox sandbox("install-record");
        const fs::path thesis = sandbox.home / "Documents" / "thesis.docx";
        write_file(thesis, "mine");
        // The entry thesis.docx only stands for the full path of the file just written, which
        // depends on the sandbox. The other two are recorded as they are.
        const std::string root = record == "thesis.docx" ? text(thesis) : record;
        write_file(sandbox.settings_file(), "{\"storageRoot\":" + json_string(root) + "}");
        auto session = SetupSession::start(sandbox);
        ASSERT_TRUE(session);
        // A lost connection gives an empty page. The search for the default then fails, which
        // matters because the search for the bad record would pass on an empty page.
        const std::string page = reply_body(session->send(request("GET", "/")).value_or(""));
        session->close();
        EXPECT_NE(page.find("value=\"" + text(sandbox.default_boards()) + "\""), std::string::npos)
            << "the default is proposed";
        EXPECT_EQ(page.find("value=\"" + root + "\""), std::string::npos);
    }
}

TEST(PostInstallScript, TwoInstallsAtOnceEachRunTheirOwn) {
    Sandbox sandbox("install-twice");
    // Each script run takes a while, so that the two installs overlap.
    const Environment slow{{L"TESSARINE_FAKE_PS_SLEEP_MS", L"1500"}};
    // Both sessions share one sandbox, and with it the temporary folder and the PowerShell log, so
    // scripts under one common name would overwrite each other.
    auto first = SetupSession::start(sandbox, {}, slow);
    ASSERT_TRUE(first);
    auto second = SetupSession::start(sandbox, {}, slow);
    ASSERT_TRUE(second);
    const fs::path one = sandbox.root / "One" / "Tessarine";
    const fs::path two = sandbox.root / "Two" / "Tessarine";
    // The launch policy is needed: a deferred call would run only inside get(), and the two
    // installs would follow one another.
    auto a = std::async(std::launch::async, [&] {
        return install(*first, install_body(text(one), text(sandbox.root / "Boards")));
    });
    auto b = std::async(std::launch::async, [&] {
        return install(*second, install_body(text(two), text(sandbox.root / "Boards")));
    });
    // This looser reading also accepts a success that reports something missing, which can happen
    // when two installs overlap.
    EXPECT_TRUE(is_installed_body_beside_another(reply_body(a.get()), false));
    EXPECT_TRUE(is_installed_body_beside_another(reply_body(b.get()), false));
    first->close();
    second->close();

    auto runs = read_stand_in_log(sandbox.powershell_log());
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 2u);
    std::set<std::string> scripts;
    int own = 0;
    for (const StandInRun& run : *runs) {
        // The count is settled before args[4], the script's path, is read.
        ASSERT_EQ(run.args.size(), 5u);
        const fs::path script = fs::path(wide(run.args[4]));
        EXPECT_EQ(script.parent_path(), sandbox.temp) << run.args[4];
        const std::string name = narrow(script.filename().native());
        EXPECT_TRUE(name.starts_with("tessarine_setup_post-") && name.ends_with(".ps1")) << name;
        scripts.insert(name);
        // The script's bytes come from the log, because the file itself is gone by now.
        const bool names_one = run.file_bytes.find(text(one)) != std::string::npos;
        const bool names_two = run.file_bytes.find(text(two)) != std::string::npos;
        EXPECT_NE(names_one, names_two) << "each script names one install";
        // Counts 1 for the first install and 2 for the second. Over two runs, 3 comes only from
        // one of each; the same script run twice would give 2 or 4.
        own += names_one ? 1 : 2;
    }
    EXPECT_EQ(scripts.size(), 2u) << "each install has a script file of its own";
    EXPECT_EQ(own, 3) << "one script for each install";
    EXPECT_THAT(names_in(sandbox.temp), IsEmpty()) << "both scripts are deleted after their run";
}

}  // namespace
}  // namespace tessarine::test
