// The uninstall courses run for real: the program under test, copied into a sandbox, with the
// system's reg.exe and cmd.exe. These tests change HKCU, so they have a Wine prefix of their own
// and run one at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"
#include "support/installed_state.h"
#include "support/stand_in_log.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr std::wstring_view kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine";
constexpr std::wstring_view kExtensionKey = L"Software\\Classes\\.tessarine";
constexpr std::wstring_view kClassKey = L"Software\\Classes\\Tessarine.Board";
// Keys whose names begin like the product's; the cleanup must leave them.
constexpr std::wstring_view kNeighbourKeys[] = {
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TessarineOther",
    L"Software\\Classes\\.tessarine2",
    L"Software\\Classes\\Tessarine.BoardOld",
};

fs::path system_tool(std::wstring_view name) {
    wchar_t folder[MAX_PATH];
    UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return fs::path(std::wstring(folder, n)) / name;
}

// Runs the system's reg.exe, as setup's script would have left the keys.
void reg_add(std::wstring_view key, std::vector<std::wstring> value) {
    std::vector<std::wstring> arguments{L"add", L"HKCU\\" + std::wstring(key)};
    arguments.insert(arguments.end(), value.begin(), value.end());
    arguments.push_back(L"/f");
    auto process = Process::start(system_tool(L"reg.exe"), arguments, {});
    ASSERT_TRUE(process);
    ASSERT_EQ(process->wait(30s), 0u) << narrow(key);
}

bool key_exists(std::wstring_view key) {
    HKEY handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, std::wstring(key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

void add_product_keys(const fs::path& program) {
    std::wstring exe = program.native();
    reg_add(kUninstallKey, {L"/v", L"DisplayName", L"/d", L"Tessarine"});
    reg_add(kUninstallKey, {L"/v", L"UninstallString", L"/d", L"\"" + exe + L"\" --uninstall"});
    reg_add(kExtensionKey, {L"/ve", L"/d", L"Tessarine.Board"});
    reg_add(kClassKey, {L"/ve", L"/d", L"Tessarine Board"});
    reg_add(std::wstring(kClassKey) + L"\\DefaultIcon", {L"/ve", L"/d", exe + L",0"});
    reg_add(std::wstring(kClassKey) + L"\\shell\\open\\command",
            {L"/ve", L"/d", L"\"" + exe + L"\" \"%1\""});
    for (std::wstring_view key : kNeighbourKeys) reg_add(key, {L"/ve", L"/d", L"other"});
}

std::vector<std::string> product_keys_left() {
    std::vector<std::string> left;
    for (std::wstring_view key : {kUninstallKey, kExtensionKey, kClassKey}) {
        if (key_exists(key)) left.push_back(narrow(key));
    }
    return left;
}

std::vector<std::string> neighbour_keys_missing() {
    std::vector<std::string> gone;
    for (std::wstring_view key : kNeighbourKeys) {
        if (!key_exists(key)) gone.push_back(narrow(key));
    }
    return gone;
}

void delete_test_keys() {
    for (std::wstring_view key : {kUninstallKey, kExtensionKey, kClassKey}) {
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(key).c_str());
    }
    for (std::wstring_view key : kNeighbourKeys)
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(key).c_str());
}

// The Unix name of a Windows path under Wine; nothing elsewhere.
std::optional<std::string> unix_path(const fs::path& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return std::nullopt;
    char* name = convert(path.c_str());
    if (name == nullptr) return std::nullopt;
    std::string text = name;
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

// Makes `link` a link to the folder `target`. Under Wine a Unix symbolic link, which Wine reports
// as a directory reparse point (its CreateSymbolicLinkW makes nothing); elsewhere a Windows one.
bool make_folder_link(const fs::path& link, const fs::path& target) {
    fs::create_directories(link.parent_path());
    auto unix_link = unix_path(link);
    auto unix_target = unix_path(target);
    if (!unix_link || !unix_target) {
        return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                   SYMBOLIC_LINK_FLAG_DIRECTORY |
                                       SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
    }
    // Wine starts a Unix program given by its DOS path; the process handle it gives does not
    // wait for it, so wait for the link instead.
    auto ln = Process::start(L"Z:\\bin\\ln", {L"-s", wide(*unix_target), wide(*unix_link)}, {});
    if (!ln) return false;
    return eventually(
        [&] {
            DWORD attributes = GetFileAttributesW(link.c_str());
            return attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        },
        10s);
}

// Removes a link that Wine cannot remove itself, so that the sandbox goes without entering it.
void remove_folder_link(const fs::path& link) {
    if (auto unix_link = unix_path(link)) {
        if (auto rm = Process::start(L"Z:\\bin\\rm", {L"-f", wide(*unix_link)}, {})) {
            eventually([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; },
                       5s);
        }
    } else {
        RemoveDirectoryW(link.c_str());
    }
}

// Whether a program's self-removal has run: the program is gone, and so is the set-aside copy
// that the delayed command deletes.
bool removed(const fs::path& program) {
    if (fs::exists(program)) return false;
    std::error_code error;
    for (fs::directory_iterator it(program.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename().native().ends_with(L".tessarine-old")) return false;
    }
    return true;
}

class Uninstall : public testing::Test {
protected:
    void TearDown() override {
        delete_test_keys();
        // Let each copy's own removal finish before the sandbox goes, so that no command processor
        // is left deleting in a folder that is no longer there.
        for (const fs::path& program : spare_programs_) {
            EXPECT_TRUE(eventually([&] { return removed(program); }, 8s))
                << narrow(program.native());
        }
        // Nor a copy of the program still removing, or its file in TEMP.
        EXPECT_TRUE(eventually([&] { return removal_copies(sandbox_.temp).empty(); }, 15s))
            << testing::PrintToString(removal_copies(sandbox_.temp));
    }

    // Runs the program in the sandbox's environment, changed by `changes`, in `working_folder`
    // (this test's when empty). Gives the exit status, or nothing when it still ran after ten
    // seconds: a silent course neither serves nor waits.
    std::optional<std::uint32_t> run(const fs::path& program, std::vector<std::wstring> arguments,
                                     const Environment& changes = {},
                                     const fs::path& working_folder = {}) {
        Environment environment = sandbox_.environment();
        environment.insert(environment.end(), changes.begin(), changes.end());
        auto process = Process::start(program, arguments, environment, working_folder);
        if (!process) return std::nullopt;
        return process->wait(10s);
    }

    // A program copy outside every folder the cleanup looks at, to be deleted by its own
    // self-removal in the short form.
    fs::path spare_program(std::string_view folder = "bin") {
        fs::path program = sandbox_.root / folder / "TessarineSetup.exe";
        copy_program(program);
        spare_programs_.push_back(program);
        return program;
    }

    Sandbox sandbox_{"uninstall"};
    std::vector<fs::path> spare_programs_;
};

TEST_F(Uninstall, SilentKeepBoardsRemovesTheInstallationButNotTheBoards) {
    // --silent with --uninstall is the same course as --keep-boards: the same effects and log.
    std::vector<std::vector<std::string>> logs;
    for (std::wstring_view option : {L"--keep-boards", L"--silent"}) {
        SCOPED_TRACE(narrow(option));
        fs::path program = install_program(sandbox_);
        std::vector<fs::path> traces = lay_out_product_traces(sandbox_);
        std::vector<fs::path> neighbours = lay_out_neighbours(sandbox_);
        std::vector<fs::path> boards = lay_out_default_boards(sandbox_);
        add_product_keys(program);
        ASSERT_THAT(product_keys_left(), testing::SizeIs(3));
        const fs::path log = sandbox_.root / "uninstall.log";
        fs::remove(log);

        EXPECT_EQ(run(program, {L"--uninstall", std::wstring(option), L"--log", log.native()}), 0u);

        EXPECT_THAT(existing(traces), IsEmpty());
        EXPECT_THAT(product_keys_left(), IsEmpty());
        EXPECT_THAT(neighbour_keys_missing(), IsEmpty());
        EXPECT_THAT(missing(neighbours), IsEmpty());
        EXPECT_THAT(missing(boards), IsEmpty());
        EXPECT_FALSE(fs::exists(sandbox_.edge_log())) << "the silent course shows no window";
        EXPECT_FALSE(fs::exists(sandbox_.powershell_log()))
            << "the silent course stops no other instance";

        fs::path folder = program.parent_path();
        EXPECT_TRUE(eventually([&] { return !fs::exists(folder); }, 8s))
            << "left: " << testing::PrintToString(tree_state(folder));
        EXPECT_TRUE(fs::exists(folder.parent_path())) << "Programs itself stays";
        logs.push_back(steps_of(log));
    }
    ASSERT_EQ(logs.size(), 2u);
    // The names that the self-removal gives the files are each run's own.
    for (std::vector<std::string>& log : logs) {
        for (std::string& step : log) {
            if (step.starts_with("self-removal\t")) step.resize(step.find("\tby "));
            if (step.starts_with("set aside ")) step.resize(step.rfind('\t'));
        }
    }
    EXPECT_THAT(logs[0], testing::Contains("start\tsilent uninstall, boards kept\tTessarine 1.0.0"));
    EXPECT_EQ(logs[0], logs[1]);
}

TEST_F(Uninstall, SelfRemovalLeavesTheInstallFolderWithTheUsersFile) {
    fs::path program = install_program(sandbox_);
    fs::path folder = program.parent_path();
    write_file(folder / "my notes.txt", "mine");
    write_file(folder / "Themes" / "dark.css", "mine too");

    EXPECT_EQ(run(program, {L"--uninstall", L"--keep-boards"}), 0u);

    EXPECT_TRUE(eventually([&] { return tree_state(folder).size() == 3; }, 8s));
    std::this_thread::sleep_for(500ms);  // the rmdir after the deletions
    EXPECT_THAT(tree_state(folder),
                ElementsAre("Themes", "Themes\\dark.css = mine too", "my notes.txt = mine"));
}

TEST_F(Uninstall, AReinstallRightAfterTheUninstallKeepsTheNewProgram) {
    fs::path program = install_program(sandbox_);
    write_old_build(program);
    fs::path folder = program.parent_path();
    // The new setup is open already, so that its install follows the uninstall at once.
    auto setup = SetupSession::start(sandbox_);
    ASSERT_TRUE(setup);

    EXPECT_EQ(run(program, {L"--uninstall", L"--keep-boards"}), 0u);
    std::string reply = setup->send(request("POST", "/api/setup/install", "{}")).value_or("");
    EXPECT_EQ(reply_body(reply), R"({"ok":true,"launched":false})") << reply;

    // Long after the uninstall's delayed command has run.
    std::this_thread::sleep_for(5s);
    EXPECT_TRUE(holds_only_a_fresh_install(folder));
    setup->close();
}

TEST_F(Uninstall, SelfRemovalTakesTheFoldersNameAsItIs) {
    // Names that cmd would expand or parse, were they in its command text. USERNAME is set for the
    // program, and an install lies where %USERNAME% and !USERNAME! would lead.
    const char* const names[] = {
        "%USERNAME%", "%USERPROFILE%",
        "A&B",        "A^B",
        "(x86)",      "a)b(c",
        "Bang!",      "a!USERNAME!b",
        "50% %off",   "\u00dcn\u00efc\u00f8d\u00e9 \u03a9\u03bc\u03ad\u03b3\u03b1",
    };
    // The copy in the temporary folder, and the delayed command when no copy can start there.
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copy" : "delayed command");
        const fs::path apps = sandbox_.root / (copy ? "apps" : "apps-delayed");
        Environment changes{{L"USERNAME", L"jdoe"}};
        if (!copy) changes.push_back({L"TMP", L"."});
        for (const fs::path& decoy : {apps / "jdoe" / "Tessarine", apps / "ajdoeb" / "Tessarine"}) {
            for (const char* file : {"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll"}) {
                write_file(decoy / file, "another install");
            }
        }
        const std::vector<std::string> decoys_before = tree_state(apps);
        std::vector<fs::path> folders;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const fs::path folder = folders.emplace_back(apps / wide(name) / "Tessarine");
            copy_program(folder / "Tessarine.exe");
            write_file(folder / "Tessarine.ico", "icon");
            write_file(folder / "WebView2Loader.dll", "loader");
            EXPECT_EQ(run(folder / "Tessarine.exe", {L"--uninstall", L"--keep-boards"}, changes),
                      0u);
        }
        for (const fs::path& folder : folders) {
            EXPECT_TRUE(eventually([&] { return !fs::exists(folder); }, copy ? 8s : 20s))
                << narrow(folder.native()) << " holds "
                << testing::PrintToString(tree_state(folder));
        }
        std::this_thread::sleep_for(500ms);
        // Only the empty parents of the removed folders are left beside the other installs.
        std::vector<std::string> after;
        for (const std::string& entry : tree_state(apps)) {
            if (entry.contains('\\') || entry == "jdoe" || entry == "ajdoeb")
                after.push_back(entry);
        }
        EXPECT_EQ(after, decoys_before);
    }
}

TEST_F(Uninstall, SelfRemovalSweepsTheFoldersLeftoversAndNothingElse) {
    fs::path program = install_program(sandbox_);
    fs::path folder = program.parent_path();
    // What an earlier removal left when its command processor could not start.
    for (const char* name : {"Tessarine.exe.0123456789abcdef.tessarine-old",
                             "Tessarine.ico.00000000000000ff.tessarine-old",
                             "WebView2Loader.dll.fedcba9876543210.tessarine-old"}) {
        write_file(folder / name, "left over");
    }
    const char* const mine[] = {"Tessarine.exe.0123456789abcdef.tessarine-old.txt",
                                "Tessarine.exe.old", "notes.tessarine-old"};
    for (const char* name : mine) write_file(folder / name, "mine");

    EXPECT_EQ(run(program, {L"--uninstall", L"--keep-boards"}), 0u);

    const std::vector<std::string> expected = {
        "Tessarine.exe.0123456789abcdef.tessarine-old.txt = mine", "Tessarine.exe.old = mine",
        "notes.tessarine-old = mine"};
    EXPECT_TRUE(eventually([&] { return tree_state(folder) == expected; }, 8s))
        << testing::PrintToString(tree_state(folder));
    std::this_thread::sleep_for(500ms);  // the rmdir after the deletions
    EXPECT_EQ(tree_state(folder), expected);
}

TEST_F(Uninstall, AFileThatCannotBeSetAsideStaysInPlaceUnderItsName) {
    fs::path program = install_program(sandbox_);
    fs::path folder = program.parent_path();
    // Open without FILE_SHARE_DELETE, the icon can be neither renamed nor deleted. The removal
    // after the program's end never deletes by a product file's own name, so it stays, also once
    // it is free.
    HANDLE held = CreateFileW((folder / "Tessarine.ico").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const fs::path log = sandbox_.root / "uninstall.log";
    EXPECT_EQ(run(program, {L"--uninstall", L"--keep-boards", L"--log", log.native()}), 0u);
    CloseHandle(held);
    // The other two went by names of this removal's own, which the log gives: the removal begins
    // at the program's end, so the folder may hold them no longer.
    const std::vector<std::string> steps = steps_of(log);
    for (const char* file : {"Tessarine.exe", "WebView2Loader.dll"}) {
        const std::string set_aside = "set aside " + narrow((folder / file).native()) + "\tok\t" +
                                      narrow((folder / file).native()) + ".";
        EXPECT_TRUE(std::ranges::any_of(steps,
                                        [&](const std::string& step) {
                                            return step.starts_with(set_aside) &&
                                                   step.ends_with(".tessarine-old");
                                        }))
            << file << ": " << testing::PrintToString(steps);
    }
    EXPECT_THAT(steps, testing::Contains(testing::StartsWith(
                           "set aside " + narrow((folder / "Tessarine.ico").native()) +
                           "\tleft in place\t")));

    EXPECT_TRUE(eventually([&] { return tree_state(folder).size() == 1; }, 8s))
        << "left: " << testing::PrintToString(tree_state(folder));
    std::this_thread::sleep_for(1s);
    EXPECT_THAT(tree_state(folder), ElementsAre("Tessarine.ico = Tessarine.ico"));
}

TEST_F(Uninstall, SetupProgramInDownloadsDeletesOnlyItself) {
    fs::path downloads = sandbox_.home / "Downloads";
    fs::path program = downloads / "TessarineSetup.exe";
    copy_program(program);
    // Files that the full form would delete, had the folder been taken for an install folder.
    for (const char* name :
         {"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll", "report.pdf"}) {
        write_file(downloads / name, name);
    }

    EXPECT_EQ(run(program, {L"--keep-boards", L"--uninstall"}), 0u);

    EXPECT_TRUE(eventually([&] { return removed(program); }, 8s));
    std::this_thread::sleep_for(500ms);
    EXPECT_THAT(tree_state(downloads),
                ElementsAre("Tessarine.exe = Tessarine.exe", "Tessarine.ico = Tessarine.ico",
                            "WebView2Loader.dll = WebView2Loader.dll", "report.pdf = report.pdf"));
}

TEST_F(Uninstall, WipeRemovesTheDefaultBoardsFolder) {
    std::vector<fs::path> boards = lay_out_default_boards(sandbox_);
    std::vector<fs::path> traces = lay_out_product_traces(sandbox_);
    write_file(sandbox_.home / "Documents" / "letter.txt", "mine");
    write_file(sandbox_.home / "Documents" / "Loose.tessarine",
               "a board outside the boards folder");

    EXPECT_EQ(run(spare_program(), {L"--uninstall", L"--wipe-boards"}), 0u);

    EXPECT_FALSE(fs::exists(sandbox_.default_boards()));
    EXPECT_THAT(existing(traces), IsEmpty());
    EXPECT_THAT(
        tree_state(sandbox_.home / "Documents"),
        ElementsAre("Loose.tessarine = a board outside the boards folder", "letter.txt = mine"));
}

TEST_F(Uninstall, WipeRemovesTheRecordedBoardsFolderAndLeavesTheDefaultOne) {
    std::vector<fs::path> default_boards = lay_out_default_boards(sandbox_);
    // Named Tessarine, the product's own folder: it goes whole.
    fs::path custom = sandbox_.root / "My Boards" / "Tessarine";
    write_file(custom / "Trip.tessarine", "board");
    write_file(custom / "photos" / "beach.jpg", "not a board, inside the boards folder");
    write_file(custom / ".backups" / "pre-fresh-start-x" / "Old.tessarine", "old");
    record_storage_root(sandbox_, narrow(custom.native()));

    EXPECT_EQ(run(spare_program(), {L"--wipe-boards", L"--uninstall", L"--wipe-boards"}), 0u);

    EXPECT_FALSE(fs::exists(custom));
    EXPECT_THAT(missing(default_boards), IsEmpty());
    EXPECT_FALSE(fs::exists(sandbox_.appdata / "Tessarine"))
        << "the record goes with the settings folder";
}

TEST_F(Uninstall, WipeOfASharedFolderTakesOnlyTheProductsFiles) {
    struct Case {
        std::string name;
        // The boards folder, given the sandbox, as recorded.
        std::function<std::string(const Sandbox&)> storage_root;
        // The folder laid out as boards folder, given the sandbox.
        std::function<fs::path(const Sandbox&)> folder;
    };
    const Case cases[] = {
        {"home", [](const Sandbox& s) { return narrow(s.home.native()); },
         [](const Sandbox& s) { return s.home; }},
        // Spelled in capitals with a trailing separator: still the Documents folder.
        {"Documents", [](const Sandbox& s) { return narrow(s.home.native()) + "\\DOCUMENTS\\"; },
         [](const Sandbox& s) { return s.home / "Documents"; }},
        {"Downloads", [](const Sandbox& s) { return narrow((s.home / "Downloads").native()); },
         [](const Sandbox& s) { return s.home / "Downloads"; }},
        {"ancestor of home", [](const Sandbox& s) { return narrow(s.root.native()); },
         [](const Sandbox& s) { return s.root; }},
    };
    // Each case has a sandbox of its own, kept until every copy has removed itself.
    std::vector<std::unique_ptr<Sandbox>> sandboxes;
    std::vector<fs::path> programs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox& sandbox = *sandboxes.emplace_back(std::make_unique<Sandbox>("uninstall-shared"));
        fs::path folder = c.folder(sandbox);
        std::vector<fs::path> gone = {
            folder / "Board.tessarine",
            folder / "Locked.tessarine",
            folder / "Inbox" / "Idea.tessarine",
            folder / "Folder.tessarine" / "Inner.tessarine",
            folder / ".backups",
            folder / "Personal" / "Diary.tessarine",
        };
        std::vector<fs::path> kept = {
            folder / "notes.txt",
            folder / "Shout.TESSARINE",
            folder / "board.tessarine.zip",
            folder / ".tessarine",
            folder / "Inbox" / "todo.txt",
            folder / "Inbox" / "Deep" / "Deep.tessarine",
            folder / ".hidden" / "Hidden.tessarine",
            folder / "Folder.tessarine" / "inside.txt",
            folder / "Personal" / "photo.jpg",
        };
        for (const fs::path& file : {gone[0], gone[1], gone[2], gone[3]}) write_file(file, "board");
        write_file(folder / ".backups" / "pre-fresh-start-2024-01-01_00-00-00" / "Old.tessarine",
                   "old");
        write_file(folder / "Personal" / "Diary.tessarine", "board");
        for (const fs::path& file : kept) write_file(file, "mine");
        SetFileAttributesW(gone[1].c_str(), FILE_ATTRIBUTE_READONLY);
        record_storage_root(sandbox, c.storage_root(sandbox));

        fs::path program = programs.emplace_back(sandbox.root / "bin" / "TessarineSetup.exe");
        copy_program(program);
        Environment environment = sandbox.environment();
        const fs::path log = sandbox.temp / "uninstall.log";
        auto process = Process::start(
            program, {L"--uninstall", L"--wipe-boards", L"--log", log.native()}, environment);
        ASSERT_TRUE(process);
        EXPECT_EQ(process->wait(10s), 0u);
        if (c.name == "Documents") {
            // Counted, not named: the six boards (one in Personal, one archived), the two beyond
            // the wipe's reach (Inbox\Deep, .hidden), and what stays at the folder's top.
            EXPECT_THAT(read_file(log).value_or(""),
                        HasSubstr("\twipe boards " + c.storage_root(sandbox) +
                                  "\ta folder shared with the user\tdeleted 6 boards; kept 2 in "
                                  "deeper folders; 0 not deleted; " +
                                  std::to_string(std::distance(fs::directory_iterator(folder),
                                                               fs::directory_iterator())) +
                                  " entries left at its top\r\n"));
        }

        EXPECT_THAT(existing(gone), IsEmpty());
        EXPECT_THAT(missing(kept), IsEmpty());
        EXPECT_TRUE(fs::exists(sandbox.home / "Documents")) << "the library folders stay";
        EXPECT_TRUE(fs::exists(sandbox.home / "Desktop"));
        SetFileAttributesW(gone[1].c_str(), FILE_ATTRIBUTE_NORMAL);

        if (c.name == "home") {
            // With the settings folder gone, a second run finds the default boards folder, which
            // does not exist here: it changes nothing.
            std::vector<std::string> before = tree_state(sandbox.home);
            fs::path second = programs.emplace_back(sandbox.root / "bin2" / "TessarineSetup.exe");
            copy_program(second);
            auto again = Process::start(second, {L"--uninstall", L"--wipe-boards"}, environment);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->wait(10s), 0u);
            EXPECT_EQ(tree_state(sandbox.home), before);
        }
    }
    for (const fs::path& program : programs) {
        EXPECT_TRUE(eventually([&] { return removed(program); }, 8s)) << narrow(program.native());
    }
}

TEST_F(Uninstall, RemovalNeverEntersALinkedFolder) {
    fs::path outside = sandbox_.root / "elsewhere";
    write_file(outside / "Someone.tessarine", "not ours");
    write_file(outside / "sub" / "keep.txt", "not ours");
    std::vector<std::string> outside_before = tree_state(outside);

    lay_out_default_boards(sandbox_);
    std::vector<fs::path> traces = lay_out_product_traces(sandbox_);
    fs::path programs = sandbox_.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs";
    // A link in every tree that the cleanup removes, beside a file that goes.
    const fs::path trees[] = {
        sandbox_.default_boards(),
        sandbox_.default_boards() / "Work",
        sandbox_.appdata / "Tessarine",
        sandbox_.localappdata / "Tessarine",
        programs / "Tessarine",
        sandbox_.temp / "TessarineSetupProfile",
        sandbox_.temp / "TessarineAppProfile" / "Default",
    };
    std::vector<fs::path> links;
    for (const fs::path& tree : trees) {
        links.push_back(tree / "Linked");
        ASSERT_TRUE(make_folder_link(links.back(), outside)) << narrow(links.back().native());
    }

    EXPECT_EQ(run(spare_program(), {L"--uninstall", L"--wipe-boards"}), 0u);

    EXPECT_EQ(tree_state(outside), outside_before);
    // Wine cannot remove a Unix link to a folder, so the link and the folders above it may stay;
    // everything else in them is gone.
    for (const fs::path& tree : trees) {
        std::vector<std::string> left;
        std::error_code error;
        for (fs::directory_iterator it(tree, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = narrow(it->path().filename().native());
            if (name != "Linked" && name != "Work") left.push_back(name);
        }
        EXPECT_THAT(left, IsEmpty()) << narrow(tree.native());
    }
    EXPECT_THAT(existing({sandbox_.home / "Desktop" / "Tessarine.lnk", programs / "Tessarine.lnk"}),
                IsEmpty());
    for (const fs::path& link : links) remove_folder_link(link);
}

TEST_F(Uninstall, SharedWipeNeverEntersALinkedFolder) {
    fs::path outside = sandbox_.root / "elsewhere";
    write_file(outside / "Someone.tessarine", "not ours");
    write_file(outside / "Personal" / "Theirs.tessarine", "not ours");
    std::vector<std::string> outside_before = tree_state(outside);
    // The home folder as boards folder: a linked subfolder, and the archive and Personal as links.
    write_file(sandbox_.home / "Board.tessarine", "board");
    const std::vector<fs::path> links{sandbox_.home / "Linked", sandbox_.home / ".backups",
                                      sandbox_.home / "Personal"};
    for (const fs::path& link : links) ASSERT_TRUE(make_folder_link(link, outside));
    record_storage_root(sandbox_, narrow(sandbox_.home.native()));

    EXPECT_EQ(run(spare_program(), {L"--uninstall", L"--wipe-boards"}), 0u);

    EXPECT_FALSE(fs::exists(sandbox_.home / "Board.tessarine"));
    EXPECT_EQ(tree_state(outside), outside_before);
    for (const fs::path& link : links) remove_folder_link(link);
}

TEST_F(Uninstall, AWholeWipeSparesAProtectedFolderInsideAlsoThroughLinks) {
    // A known folder of the environment's (OneDrive) inside a boards folder named Tessarine: named
    // as it is, and named through a link while the boards folder is named through another.
    const fs::path real = sandbox_.root / "real" / "Tessarine";
    struct Case {
        const char* label;
        fs::path boards;  // as recorded
        fs::path onedrive;
        std::vector<fs::path> links;  // link, target
    };
    const Case cases[] = {
        {"named as it is", real, real / "Sync" / "OneDrive", {}},
        {"through links", sandbox_.home / "Linked" / "Tessarine", sandbox_.root / "OneDrive",
         {sandbox_.home / "Linked", real.parent_path(), sandbox_.root / "OneDrive",
          real / "Sync" / "OneDrive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"a.tessarine", "Sync/OneDrive/letter.txt", "Sync/OneDrive/b.tessarine"}) {
            write_file(real / name, "kept");
        }
        write_file(real / "notes.txt", "the product's");
        for (std::size_t i = 0; i + 1 < c.links.size(); i += 2) {
            ASSERT_TRUE(make_folder_link(c.links[i], c.links[i + 1])) << narrow(c.links[i].native());
        }
        record_storage_root(sandbox_, narrow(c.boards.native()));

        EXPECT_EQ(run(spare_program(c.label), {L"--uninstall", L"--wipe-boards"},
                      {{L"OneDrive", c.onedrive.native()}}),
                  0u);

        EXPECT_EQ(tree_state(real / "Sync"),
                  (std::vector<std::string>{"OneDrive", "OneDrive\\b.tessarine = kept",
                                            "OneDrive\\letter.txt = kept"}));
        EXPECT_FALSE(fs::exists(real / "a.tessarine"));
        for (std::size_t i = 0; i + 1 < c.links.size(); i += 2) remove_folder_link(c.links[i]);
        fs::remove_all(real);
    }
}

TEST_F(Uninstall, WithoutLocalAppDataTheLaterStepsStillRun) {
    std::vector<fs::path> traces = lay_out_product_traces(sandbox_);
    std::vector<fs::path> boards = lay_out_default_boards(sandbox_);
    add_product_keys(sandbox_.localappdata / "Programs" / "Tessarine" / "Tessarine.exe");

    EXPECT_EQ(
        run(spare_program(), {L"--uninstall", L"--wipe-boards"}, {{L"LOCALAPPDATA", std::nullopt}}),
        0u);

    EXPECT_THAT(existing(traces),
                ElementsAre(narrow((sandbox_.localappdata / "Tessarine").native())));
    EXPECT_THAT(existing(boards), IsEmpty());
    EXPECT_THAT(product_keys_left(), IsEmpty());
}

TEST_F(Uninstall, AFolderVariableThatIsNoFullPathIsLeftAloneAndNamedInTheLog) {
    // Started from Documents, an empty APPDATA or LOCALAPPDATA read as a relative folder would
    // name Documents\Tessarine, the boards folder.
    const fs::path documents = sandbox_.home / "Documents";
    struct Case {
        const char* label;
        Environment changes;
        std::vector<std::string> named;
        bool profiles_go = true;
    };
    const Case cases[] = {
        {"both empty",
         {{L"APPDATA", L""}, {L"LOCALAPPDATA", L""}},
         {"settings folder\tleft alone\tAPPDATA is empty",
          "data folder\tleft alone\tLOCALAPPDATA is empty",
          "start menu\tleft alone\tAPPDATA is empty"}},
        {"relative",
         {{L"APPDATA", L"."}, {L"LOCALAPPDATA", L"Tessarine\\.."}},
         {"settings folder\tleft alone\tAPPDATA is not a full path: .",
          "data folder\tleft alone\tLOCALAPPDATA is not a full path: Tessarine\\..",
          "start menu\tleft alone\tAPPDATA is not a full path: ."}},
        {"relative temporary folder",
         {{L"TMP", L"."}},
         {"edge profiles\tleft alone\tTMP is not a full path: ."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<fs::path> boards = lay_out_default_boards(sandbox_);
        const fs::path others = sandbox_.default_boards() / "Tessarine" / "settings.json";
        write_file(others, "the user's own");
        write_file(documents / "Tessarine" / "Tessarine" / "settings.json", "the user's own");
        const std::vector<std::string> documents_before = tree_state(documents);
        write_file(sandbox_.home / "Desktop" / "Tessarine.lnk", "link");
        write_file(sandbox_.temp / "TessarineAppProfile" / "Cookies", "c");
        const fs::path log = sandbox_.root / "uninstall.log";
        fs::remove(log);

        std::optional<std::uint32_t> status = run(
            spare_program(c.label), {L"--uninstall", L"--keep-boards", L"--log", log.native()},
            c.changes, documents);

        EXPECT_EQ(status, 0u);
        EXPECT_EQ(tree_state(documents), documents_before);
        // The rest of the course went on.
        EXPECT_FALSE(fs::exists(sandbox_.home / "Desktop" / "Tessarine.lnk"));
        EXPECT_NE(fs::exists(sandbox_.temp / "TessarineAppProfile"), c.profiles_go);
        const std::vector<std::string> steps = steps_of(log);
        for (const std::string& line : c.named) EXPECT_THAT(steps, testing::Contains(line));
    }
}

TEST_F(Uninstall, BoardsInsideAnEdgeProfileFolderOutliveItsRemoval) {
    for (const char* profile : {"TessarineSetupProfile", "TessarineAppProfile"}) {
        SCOPED_TRACE(profile);
        lay_out_product_traces(sandbox_);
        const fs::path boards = sandbox_.temp / profile / "Default" / "Boards";
        write_file(boards / "Kept.tessarine", "kept");
        write_file(boards / "Work" / "notes.txt", "kept");
        record_storage_root(sandbox_, narrow(boards.native()));

        EXPECT_EQ(run(spare_program(profile), {L"--uninstall", L"--keep-boards"}), 0u);

        EXPECT_EQ(tree_state(boards),
                  (std::vector<std::string>{"Kept.tessarine = kept", "Work", "Work\\notes.txt = kept"}));
        EXPECT_FALSE(fs::exists(sandbox_.temp / profile / "Default" / "Preferences"));
        EXPECT_FALSE(fs::exists(sandbox_.temp / profile / "First Run"));
        fs::remove_all(sandbox_.temp / profile);
    }
}

TEST_F(Uninstall, PageRunStopsTheOthersCleansUpAndCloseRemovesTheProgram) {
    fs::path program = install_program(sandbox_);
    std::vector<fs::path> traces = lay_out_product_traces(sandbox_);
    std::vector<fs::path> neighbours = lay_out_neighbours(sandbox_);
    std::vector<fs::path> boards = lay_out_default_boards(sandbox_);
    add_product_keys(program);

    const fs::path log = sandbox_.root / "uninstall page.log";
    auto session =
        Process::start(program, {L"--uninstall", L"--log", log.native()}, sandbox_.environment());
    ASSERT_TRUE(session);
    auto edge = wait_for_edge_start(sandbox_.edge_log(), 20s);
    ASSERT_TRUE(edge);
    EXPECT_THAT(*edge, testing::Contains("--window-size=540,520"));
    auto port = app_address(*edge);
    ASSERT_TRUE(port) << testing::PrintToString(*edge);

    std::string reply =
        talk(*port, request("POST", "/api/uninstall/run", R"({"wipeDocs":false})")).value_or("");
    EXPECT_EQ(reply_status(reply), 200) << reply;
    EXPECT_EQ(reply_body(reply), R"({"ok":true,"wipeDocs":false})");

    auto stops = read_stand_in_log(sandbox_.powershell_log());
    ASSERT_TRUE(stops);
    ASSERT_EQ(stops->size(), 1u);
    EXPECT_THAT(stops->front().args,
                ElementsAre("-NoProfile", "-Command",
                            "Get-Process -Name 'Tessarine' -ErrorAction SilentlyContinue | "
                            "Where-Object { $_.Id -ne " +
                                std::to_string(session->id()) +
                                " } | Stop-Process -Force -ErrorAction SilentlyContinue"));
    EXPECT_THAT(existing(traces), IsEmpty());
    EXPECT_THAT(product_keys_left(), IsEmpty());
    EXPECT_THAT(missing(neighbours), IsEmpty());
    EXPECT_THAT(missing(boards), IsEmpty());

    // The session stays for the page until it is closed, and only then removes the program.
    EXPECT_EQ(reply_body(talk(*port, request("GET", "/api/uninstall/heartbeat")).value_or("")),
              "{}");
    // Its files were set aside when the uninstall ran; they go once the session has ended.
    EXPECT_FALSE(fs::exists(program));
    EXPECT_EQ(tree_state(program.parent_path()).size(), 3u)
        << testing::PrintToString(tree_state(program.parent_path()));
    EXPECT_EQ(reply_status(talk(*port, request("POST", "/api/uninstall/close")).value_or("")), 200);
    EXPECT_EQ(session->wait(5s), 0u);
    fs::path folder = program.parent_path();
    EXPECT_TRUE(eventually([&] { return !fs::exists(folder); }, 8s))
        << "left: " << testing::PrintToString(tree_state(folder));
    const std::string logged = read_file(log).value_or("");
    for (std::string_view step : {"\tstart\tuninstall page\t", "\tstop other instances\tdone\r\n",
                                  "\tkeep boards ", "\tself-removal\tstarted\tby "}) {
        EXPECT_THAT(logged, HasSubstr(std::string(step)));
    }
}

TEST_F(Uninstall, PageRunReportsWhatTheWipeDeletedAndWhatItDidNot) {
    struct Case {
        const char* name;
        std::function<void(const Sandbox&)> lay_out;
        std::string reply;
    };
    const Case cases[] = {
        // A shared folder loses the boards at its top and one level down; deeper ones stay.
        {"shared folder",
         [](const Sandbox& s) {
             const fs::path work = s.home / "Work";
             for (const char* name : {"a.tessarine", "Sub\\b.tessarine", "Sub\\Deep\\c.tessarine",
                                      "Sub\\Deep\\d.tessarine", "notes.txt"}) {
                 write_file(work / name, "board");
             }
             record_storage_root(s, narrow(work.native()));
         },
         R"({"ok":true,"wipeDocs":true,"boards":{"used":true,"deleted":2,"kept":2,"notDeleted":0}})"},
        // A record that is not a full path names no folder: nothing is deleted, not even the
        // default folder's boards.
        {"unusable record",
         [](const Sandbox& s) {
             (void)lay_out_default_boards(s);
             record_storage_root(s, "Boards");
         },
         R"({"ok":true,"wipeDocs":true,"boards":{"used":false,"deleted":0,"kept":0,"notDeleted":0}})"},
        // The product's own folder goes whole, with every board in it.
        {"own folder", [](const Sandbox& s) { (void)lay_out_default_boards(s); },
         R"({"ok":true,"wipeDocs":true,"boards":{"used":true,"deleted":4,"kept":0,"notDeleted":0}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox(std::string("uninstall-report-") + c.name);
        c.lay_out(sandbox);
        const std::vector<std::string> boards_before = tree_state(sandbox.home);
        const fs::path program = sandbox.root / "bin" / "TessarineSetup.exe";
        auto page = start_uninstall_page(program, sandbox);
        ASSERT_TRUE(page);
        Process* session = &page->process;
        const std::optional<PageAddress> port = page->port;

        std::string reply =
            talk(*port, request("POST", "/api/uninstall/run", R"({"wipeDocs":true})")).value_or("");
        EXPECT_EQ(reply_status(reply), 200) << reply;
        EXPECT_EQ(reply_body(reply), c.reply);
        if (c.name == std::string_view("unusable record")) {
            EXPECT_EQ(tree_state(sandbox.home), boards_before);
        }
        EXPECT_EQ(reply_status(talk(*port, request("POST", "/api/uninstall/close")).value_or("")),
                  200);
        EXPECT_EQ(session->wait(5s), 0u);
        EXPECT_TRUE(eventually([&] { return removed(program); }, 8s));
    }
}

}  // namespace
}  // namespace tessarine::test
