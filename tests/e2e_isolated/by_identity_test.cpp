// The real Tessarine.exe acting on the product's own install by what it is: folder texts that
// Windows or the shell would change, and installs that run at the same moment. The state is read
// back from the prefix. These tests change HKCU, so they have a prefix of their own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <map>
#include <thread>

#include "support/harness.h"
#include "support/installed_state.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::HasSubstr;
using testing::Not;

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
        const std::string reply =
            page->send(request("POST", "/api/setup/install",
                               "{\"installDir\":" + json_string(folder) + ",\"desktop\":true}"))
                .value_or("");
        EXPECT_EQ(reply_status(reply), 500) << reply;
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
    EXPECT_THAT(
        read_file(sandbox_.root / ("install" + std::to_string(1 - kept) + ".log")).value_or("") +
            read_file(sandbox_.root / ("install" + std::to_string(kept) + ".log")).value_or(""),
        HasSubstr("install lock\theld by another install for this user"));
}

// Sets a text value of the uninstall entry, as another program or a machine image may.
void set_entry_value(const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                              L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine",
                              0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// What Wine maps a Windows path onto, and a link made on that side, where Windows' own calls make
// none: the dosdevices link of a drive letter (as subst or a mapped network drive maps one onto a
// folder) and a linked folder (as a junction is).
std::optional<std::string> unix_path(const fs::path& path) {
    using Unix = char*(__cdecl*)(const wchar_t*);
    auto to_unix = reinterpret_cast<Unix>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!to_unix) return std::nullopt;
    char* text = to_unix(path.c_str());
    if (!text) return std::nullopt;
    std::string unix(text);
    HeapFree(GetProcessHeap(), 0, text);
    return unix;
}

// Runs a program of the Linux side through Wine's start.exe; whether it ended with 0.
bool run_unix(std::vector<std::wstring> arguments) {
    arguments.insert(arguments.begin(), {L"/wait", L"/unix"});
    std::optional<Process> process =
        Process::start(L"C:\\windows\\system32\\start.exe", arguments, {});
    return process && process->wait(30s) == 0u;
}

// A link on the Linux side at `link` to `target` while it lives: a folder link, as a junction is,
// or a drive letter of the prefix mapped onto a folder (its dosdevices link), as subst or a mapped
// network drive is.
class UnixLink {
public:
    UnixLink(const std::string& target, std::string link) : link_(std::move(link)) {
        made_ = run_unix({L"/bin/ln", L"-sfn", wide(target), wide(link_)});
    }
    ~UnixLink() {
        if (made_) (void)run_unix({L"/bin/rm", L"-f", wide(link_)});
    }
    bool made() const { return made_; }

private:
    std::string link_;
    bool made_ = false;
};

// The dosdevices link of drive `letter` (the prefix's C:\ is its dosdevices/c: link).
std::optional<std::string> drive_link(char letter) {
    const std::optional<std::string> drive_c = unix_path(L"C:\\");
    if (!drive_c) return std::nullopt;
    return fs::path(*drive_c).parent_path().parent_path().string() + "/" + letter + ":";
}

TEST_F(ByIdentity, AReinstallByAnotherSpellingOfTheFolderKeepsTheProgram) {
    const fs::path apps = sandbox_.root / "apps";
    const fs::path install_dir = apps / "Tessarine";
    ASSERT_EQ(run({L"--silent", L"--install-dir", install_dir.native()}), 0u);
    ASSERT_TRUE(holds_only_a_fresh_install(install_dir));

    const std::optional<std::string> unix_root = unix_path(sandbox_.root);
    const std::optional<std::string> drive = drive_link('m');
    ASSERT_TRUE(unix_root && drive);
    UnixLink mapped(*unix_root, *drive);
    UnixLink linked(*unix_root + "/apps", *unix_root + "/linked");
    ASSERT_TRUE(mapped.made() && linked.made()) << "no links could be made in the prefix";
    const std::wstring spellings[] = {
        L"M:\\apps\\Tessarine",
        (sandbox_.root / "linked" / "Tessarine").native(),
        L"Z:" + wide(*unix_root) + L"/apps/Tessarine",
        L"\\\\?\\" + install_dir.native(),
    };
    const fs::path log = sandbox_.root / "install.log";
    for (const std::wstring& spelling : spellings) {
        SCOPED_TRACE(narrow(spelling));
        fs::remove(log);
        EXPECT_EQ(run({L"--silent", L"--install-dir", spelling, L"--log", log.native()}), 0u);
        EXPECT_TRUE(holds_only_a_fresh_install(install_dir));
        EXPECT_EQ(entry_value(L"InstallLocation"), narrow(spelling));
        EXPECT_THAT(read_file(log).value_or(""), Not(HasSubstr("of the program's files")))
            << "the new install was taken for an earlier one";
    }
}

TEST_F(ByIdentity, AnUpgradeLeavesAnEmptyFolderThatTheEntryNames) {
    // An empty known folder, and an empty folder of the user's, each recorded as the install.
    const fs::path music = sandbox_.home / "Music";
    const fs::path mine = sandbox_.root / "Empty";
    for (const fs::path& recorded : {music, mine}) {
        SCOPED_TRACE(text(recorded));
        fs::create_directories(recorded);
        set_entry_value(L"InstallLocation", recorded.native());
        const fs::path next = sandbox_.root / "next" / "Tessarine";
        EXPECT_EQ(run({L"--silent", L"--install-dir", next.native()}), 0u);
        EXPECT_TRUE(fs::is_directory(recorded));
        EXPECT_TRUE(holds_only_a_fresh_install(next));
        delete_product_keys();
    }
}

TEST_F(ByIdentity, ARecordThatNamesNoInstallIsNeverWrittenInto) {
    const fs::path documents = sandbox_.home / "Documents";
    write_file(documents / "Tessarine.ico", "the user's own icon");
    write_file(documents / "thesis.docx", "the user's");
    const std::vector<std::string> before = tree_state(documents);
    set_entry_value(L"InstallLocation", documents.native());

    EXPECT_EQ(run({L"--repair"}), 5u);
    EXPECT_EQ(tree_state(documents), before);
    EXPECT_EQ(entry_value(L"InstallLocation"), text(documents));

    // The silent install takes it for no earlier install and installs into the default folder.
    EXPECT_EQ(run({L"--silent"}), 0u);
    const fs::path default_dir = sandbox_.localappdata / "Programs" / "Tessarine";
    EXPECT_TRUE(holds_only_a_fresh_install(default_dir));
    EXPECT_EQ(entry_value(L"InstallLocation"), text(default_dir));
    std::vector<std::string> after = tree_state(documents);
    // The default boards folder lies in Documents.
    std::erase_if(after, [](const std::string& entry) {
        return entry == "Tessarine" || entry.starts_with("Tessarine\\");
    });
    EXPECT_EQ(after, before);
}

TEST_F(ByIdentity, AnOlderReleasesRepairLeavesTheNewerInstallAsItIs) {
    ASSERT_EQ(run({L"--silent"}), 0u);
    const fs::path default_dir = sandbox_.localappdata / "Programs" / "Tessarine";
    const std::map<std::string, std::string> registry = product_registry();
    const fs::path older = sandbox_.root / "old" / "Tessarine.exe";
    write_build_of_version(older, "0.9.9");

    EXPECT_EQ(run({L"--repair"}, older), 7u);
    EXPECT_TRUE(holds_only_a_fresh_install(default_dir));
    EXPECT_EQ(product_registry(), registry);
    EXPECT_EQ(entry_value(L"DisplayVersion"), "1.0.0");
}

TEST_F(ByIdentity, AFileThatCouldNotBeWrittenIsNoSuccess) {
    for (const char* blocked : {"Tessarine.ico", "WebView2Loader.dll"}) {
        SCOPED_TRACE(blocked);
        const fs::path install_dir = sandbox_.root / ("apps-" + std::string(blocked)) / "Tessarine";
        fs::create_directories(install_dir / blocked / "in the way");
        const fs::path log = sandbox_.root / "install.log";
        const std::optional<std::uint32_t> status =
            run({L"--silent", L"--install-dir", install_dir.native(), L"--log", log.native()});
        EXPECT_TRUE(status && *status != 0u) << status.value_or(0);
        EXPECT_TRUE(fs::is_directory(install_dir / blocked / "in the way"));
        delete_product_keys();
    }
}

TEST_F(ByIdentity, AnUninstallFromAnotherCopyRemovesTheInstalledProgramAndKeepsTheCopy) {
    ASSERT_EQ(run({L"--silent"}), 0u);
    const fs::path default_dir = sandbox_.localappdata / "Programs" / "Tessarine";
    const fs::path downloaded = sandbox_.home / "Downloads" / "TessarineSetup.exe";
    copy_program(downloaded);
    const std::optional<std::string> bytes = read_file(downloaded);

    EXPECT_EQ(run({L"--uninstall", L"--keep-boards"}, downloaded), 0u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(default_dir); }, 10s))
        << testing::PrintToString(tree_state(default_dir));
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(read_file(downloaded) == bytes) << "the copy that ran the uninstall stays";
    EXPECT_EQ(entry_value(L"InstallLocation"), std::nullopt);
}

TEST_F(ByIdentity, AnInstallInAFolderOfAnyNameGoesWithTheUninstall) {
    const fs::path apps = sandbox_.root / "Apps";
    write_file(apps / "notes.txt", "the user's");
    ASSERT_EQ(run({L"--silent", L"--install-dir", apps.native()}), 0u);

    EXPECT_EQ(run({L"--uninstall", L"--keep-boards"}, apps / "Tessarine.exe"), 0u);
    EXPECT_TRUE(eventually([&] { return product_files_in(apps).empty(); }, 10s))
        << testing::PrintToString(tree_state(apps));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(tree_state(apps), std::vector<std::string>{"notes.txt = the user's"})
        << testing::PrintToString(tree_state(apps));
}

}  // namespace
}  // namespace tessarine::test
