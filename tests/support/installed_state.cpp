/*
 * Reads back what an install leaves on the machine and compares it with values built from the
 * install folder. Registry values and shortcuts come back as plain UTF-8 text, and the two
 * checking functions stop at the first difference and put what they found in the failure message.
 * The fixture at the end ties these together: it clears the registry keys and the desktop
 * shortcut, records the user's files, starts programs in its sandbox and finally compares
 * everything again. The keys and the desktop lie outside the sandbox folder, so they are cleared
 * both before and after each test.
 */
#include "support/installed_state.h"

#include <windows.h>
// COM and the shell link, to read the shortcuts back.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <thread>
#include <vector>

#include "assets/embedded.h"
#include "base/product.h"
#include "support/stand_in_log.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

constexpr std::wstring_view kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarine";
// Deleting and listing both walk this table, so a key added here is cleared between tests and
// shows up in product_registry as well.
constexpr std::wstring_view kProductKeys[] = {kUninstallKey, L"Software\\Classes\\.tessarine",
                                              L"Software\\Classes\\Tessarine.Board"};

std::string text(const fs::path& path) { return narrow(path.native()); }
std::string bytes_of(std::span<const char> data) { return std::string(data.data(), data.size()); }

}  // namespace

void delete_product_keys() {
    for (std::wstring_view key : kProductKeys) {
        // The result is ignored because a key that is not there is already in the wanted state.
        // The copy into a wstring gives the call the terminated text that a view does not promise.
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(key).c_str());
    }
}

std::optional<std::string> entry_value(std::wstring_view name) {
    wchar_t value[4096];
    DWORD bytes = sizeof value;
    // The type filter makes a value that is not REG_SZ count as missing, and so does one too long
    // for the buffer. The size passed is in bytes, not characters, and RegGetValueW ends the text
    // with a null itself.
    if (RegGetValueW(HKEY_CURRENT_USER, std::wstring(kUninstallKey).c_str(),
                     std::wstring(name).c_str(), RRF_RT_REG_SZ, nullptr, value,
                     &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return narrow(value);
}

namespace {

// Adds the values of one key, then calls itself for each subkey with the longer path. A key that
// cannot be opened adds nothing, so after an uninstall the map is simply empty.
void list_values(const std::wstring& key, std::map<std::string, std::string>& out) {
    HKEY handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        // Both sizes are overwritten by each call with the length found, so they are set anew on
        // every turn. The name's size counts characters, the data's counts bytes.
        DWORD name_size = 512, type = 0;
        std::vector<BYTE> data(65536);
        DWORD data_size = static_cast<DWORD>(data.size());
        if (RegEnumValueW(handle, i, name, &name_size, nullptr, &type, data.data(), &data_size) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string value;
        if (type == REG_SZ) {
            // The registry may hold a string without its final null; the zero-filled buffer then
            // ends the text.
            value = "REG_SZ " + narrow(reinterpret_cast<const wchar_t*>(data.data()));
        } else if (type == REG_DWORD) {
            value = "REG_DWORD " + std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
        } else {
            // Other types are recorded by number alone, so two binary values with different data
            // both read "type 3".
            value = "type " + std::to_string(type);
        }
        out[narrow(key) + "\\" + narrow(name)] = value;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD name_size = 512;
        if (RegEnumKeyExW(handle, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        list_values(key + L"\\" + name, out);
    }
    RegCloseKey(handle);
}

}  // namespace

std::map<std::string, std::string> product_registry() {
    std::map<std::string, std::string> values;
    for (std::wstring_view key : kProductKeys) list_values(std::wstring(key), values);
    return values;
}

void PrintTo(const Shortcut& s, std::ostream* out) {
    *out << "{" << s.target << " | " << s.arguments << " | " << s.icon << " | "
         << s.working_directory << "}";
}

// Loads the file into a shell link object through its IPersistFile interface, then asks the object
// for its parts.
std::optional<Shortcut> read_shortcut(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<Shortcut> result;
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    // Each step needs the one before it, and && stops at the first failure. The pointers start as
    // null, so the release below can tell how far this got.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) {
        // Zeroed buffers make a part that the link does not give read as empty text.
        wchar_t target[MAX_PATH] = {}, arguments[1024] = {}, icon[MAX_PATH] = {},
                folder[MAX_PATH] = {};
        int icon_index = 0;
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetArguments(arguments, 1024);
        link->GetIconLocation(icon, MAX_PATH, &icon_index);
        link->GetWorkingDirectory(folder, MAX_PATH);
        result = Shortcut{narrow(target), narrow(arguments), narrow(icon), narrow(folder)};
    }
    // Both interfaces must be released before CoUninitialize, which may unload the code behind
    // them.
    if (persist != nullptr) persist->Release();
    if (link != nullptr) link->Release();
    CoUninitialize();
    return result;
}

Shortcut shortcut_to(const fs::path& install_dir, std::string arguments) {
    return {text(install_dir / "Tessarine.exe"), std::move(arguments),
            text(install_dir / "Tessarine.ico"), text(install_dir)};
}

// The listing is compared first, which catches extra, absent or wrongly sized files; the contents
// are read after that. The vectors compare in order, so the expected lines must stand as
// tree_state lists them.
testing::AssertionResult holds_only_a_fresh_install(const fs::path& folder,
                                                    const fs::path& program) {
    const std::vector<std::string> expected = {
        "Tessarine.exe (" + std::to_string(fs::file_size(program)) + " bytes)",
        "Tessarine.ico (" + std::to_string(assets::icon_file().size()) + " bytes)",
        "WebView2Loader.dll (" + std::to_string(assets::webview2_loader().size()) + " bytes)",
    };
    std::vector<std::string> state = tree_state(folder);
    if (state != expected) {
        return testing::AssertionFailure() << "holds " << testing::PrintToString(state);
    }
    if (read_file(folder / "Tessarine.exe") != read_file(program) ||
        read_file(folder / "Tessarine.ico") != bytes_of(assets::icon_file()) ||
        read_file(folder / "WebView2Loader.dll") != bytes_of(assets::webview2_loader())) {
        return testing::AssertionFailure() << "a file differs";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult entry_and_shortcuts_name(const Sandbox& sandbox,
                                                  const fs::path& install_dir) {
    const fs::path menu =
        sandbox.appdata / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Tessarine";
    const std::pair<fs::path, Shortcut> shortcuts[] = {
        {shell_desktop() / "Tessarine.lnk", shortcut_to(install_dir)},
        {menu / "Tessarine.lnk", shortcut_to(install_dir)},
        {menu / "Uninstall Tessarine.lnk", shortcut_to(install_dir, "--uninstall")},
    };
    for (const auto& [file, wanted] : shortcuts) {
        std::optional<Shortcut> found = read_shortcut(file);
        // An optional without a value never equals a Shortcut, so a missing file fails here too.
        if (found != wanted) {
            return testing::AssertionFailure()
                   << text(file) << " is " << testing::PrintToString(found);
        }
    }
    if (entry_value(L"InstallLocation") != text(install_dir)) {
        return testing::AssertionFailure()
               << "InstallLocation is " << entry_value(L"InstallLocation").value_or("missing");
    }
    // For an install in C:\T this builds "C:\T\Tessarine.exe" --uninstall --keep-boards, with the
    // quotes around the program alone.
    std::string quiet(1, '"');
    quiet += text(install_dir / "Tessarine.exe");
    quiet += "\" --uninstall --keep-boards";
    if (entry_value(L"QuietUninstallString") != quiet) {
        return testing::AssertionFailure()
               << "QuietUninstallString is "
               << entry_value(L"QuietUninstallString").value_or("missing");
    }
    return testing::AssertionSuccess();
}

void write_old_build(const fs::path& destination) {
    copy_program(destination);
    write_file(destination, read_file(destination).value_or("") + "old build");
}

// Finds the one place where both forms of the version stand together and overwrites it. A failed
// ASSERT returns from this function before anything is written, but the calling test runs on
// unless it checks for the failure.
void write_build_of_version(const fs::path& destination, std::string_view version) {
    // The version is kept once, as a text and then as a wide text, each with its end.
    auto kept_as = [](std::string_view v) {
        std::string bytes(v);
        bytes.push_back('\0');
        // Each character is followed by a zero byte, which is UTF-16 little-endian for ASCII text.
        // "1.2" thus becomes 4 bytes of text and 8 of wide text, 12 in all.
        for (char c : v) bytes += std::string{c, '\0'};
        bytes += std::string(2, '\0');
        return bytes;
    };
    std::string program = read_file(tessarine_exe()).value_or("");
    const std::string real = kept_as(product::kVersion.text());
    const std::size_t at = program.find(real);
    ASSERT_NE(at, std::string::npos) << "the version text is not in the program";
    ASSERT_EQ(program.find(real, at + 1), std::string::npos) << "the version text is there twice";
    // An equal length keeps the replaced block the same size, so nothing after it in the
    // executable moves.
    ASSERT_EQ(version.size(), product::kVersion.text().size());
    program.replace(at, real.size(), kept_as(version));
    fs::create_directories(destination.parent_path());
    write_file(destination, program);
}

// The contents are recorded after both layouts and in the order of the paths, so index i means the
// same file in both vectors.
void InstallSequence::SetUp() {
    delete_product_keys();
    fs::remove(shell_desktop() / "Tessarine.lnk");
    users_files_ = lay_out_neighbours(sandbox_);
    for (const fs::path& board : lay_out_default_boards(sandbox_)) users_files_.push_back(board);
    for (const fs::path& file : users_files_) users_bytes_.push_back(read_file(file));
}

void InstallSequence::TearDown() {
    delete_product_keys();
    fs::remove(shell_desktop() / "Tessarine.lnk");
}

Environment InstallSequence::environment() const {
    Environment environment = sandbox_.environment();
    environment.emplace_back(L"TESSARINE_FAKE_PS_SCRIPT", L"run");
    return environment;
}

// Nothing also stands for a program that could not start. One still running after the wait is
// ended when the local Process goes away.
std::optional<std::uint32_t> InstallSequence::run(const fs::path& program,
                                                  std::vector<std::wstring> arguments) {
    auto process = Process::start(program, arguments, environment());
    if (!process) return std::nullopt;
    return process->wait(60s);
}

// Counts starts over the whole log, so `nth` includes pages opened earlier in the test and must be
// at least 1. The log is read afresh on each try, and a log not yet there counts as no starts.
std::optional<PageAddress> InstallSequence::nth_page_port(std::size_t nth) {
    std::vector<StandInRun> starts;
    eventually(
        [&] {
            starts = read_stand_in_log(sandbox_.edge_log()).value_or(std::vector<StandInRun>{});
            return starts.size() >= nth;
        },
        20s);
    if (starts.size() < nth) return std::nullopt;
    return app_address(starts[nth - 1].args);
}

std::optional<OpenPage> InstallSequence::open_page(const fs::path& program,
                                                   std::vector<std::wstring> arguments,
                                                   std::size_t nth, const std::wstring& title) {
    Environment environment = this->environment();
    if (!title.empty()) {
        environment.emplace_back(L"TESSARINE_FAKE_EDGE_WINDOW_TITLE", title);
        environment.emplace_back(L"TESSARINE_FAKE_EDGE_WINDOW_MS", L"60000");
    }
    auto process = Process::start(program, arguments, environment);
    if (!process) return std::nullopt;
    std::optional<PageAddress> port = nth_page_port(nth);
    // Returning here destroys the local Process, which ends the program, so a page that never
    // showed leaves nothing running.
    if (!port) return std::nullopt;
    return OpenPage{std::move(*process), *port};
}

void InstallSequence::expect_newest_in_place(const fs::path& folder, const fs::path& newest) {
    // A fixed wait, not a poll: a poll would pass at the first good moment and miss a change made
    // shortly after it.
    std::this_thread::sleep_for(5s);
    EXPECT_TRUE(holds_only_a_fresh_install(folder, newest));
    EXPECT_TRUE(entry_and_shortcuts_name(sandbox_, folder));
    for (std::size_t i = 0; i < users_files_.size(); ++i) {
        // A deleted file reads as nothing and so differs from its recorded bytes. EXPECT lets the
        // loop go on and report every changed file.
        EXPECT_EQ(read_file(users_files_[i]), users_bytes_[i]) << text(users_files_[i]);
    }
}

}  // namespace tessarine::test
