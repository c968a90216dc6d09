// The product's facts: every name, key and number that the install writes and the uninstall must
// find again. Each is spelt here once; install, cleanup, self-removal and their tests take them
// from here, so a file or key added in one place cannot be missed by the other.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tessarine::product {

// An ASCII text held both as UTF-8 (for pages, scripts and command texts) and as UTF-16 (for the
// file system and the registry), both made from the one literal at compile time.
template <std::size_t N>
struct Fact {
    char utf8[N];
    wchar_t wide[N];
    consteval Fact(const char (&literal)[N]) : utf8{}, wide{} {  // NOLINT: implicit on purpose
        for (std::size_t i = 0; i < N; ++i) {
            if (static_cast<unsigned char>(literal[i]) > 0x7F) throw "product facts are ASCII";
            utf8[i] = literal[i];
            wide[i] = static_cast<wchar_t>(literal[i]);
        }
    }
    constexpr std::string_view text() const { return {utf8, N - 1}; }
    constexpr std::wstring_view wtext() const { return {wide, N - 1}; }
};

// Two facts as one, so that a key made from another fact spells it no second time.
template <std::size_t A, std::size_t B>
consteval Fact<A + B - 1> operator+(const Fact<A>& head, const Fact<B>& tail) {
    char joined[A + B - 1] = {};
    for (std::size_t i = 0; i + 1 < A; ++i) joined[i] = head.utf8[i];
    for (std::size_t i = 0; i < B; ++i) joined[A - 1 + i] = tail.utf8[i];
    return Fact<A + B - 1>(joined);
}

// The version, from the build's project version: shown on both pages, recorded in the uninstall
// entry and in the executable's manifest. It is kept in the program once, right after a mark of
// its own, so that a file can be known for a copy of this product, and its version read, from its
// bytes alone (base/product_stamp.h), without running it or trusting its name.
struct Stamp {
    char mark[24];
    Fact<sizeof(TESSARINE_VERSION)> version;
};
inline constexpr Stamp kStamp{"Tessarine product stamp", TESSARINE_VERSION};
inline constexpr const Fact<sizeof(TESSARINE_VERSION)>& kVersion = kStamp.version;
inline constexpr Fact kName = "Tessarine";

// The install folder's contents, and its default place under LOCALAPPDATA.
inline constexpr Fact kProgramFile = "Tessarine.exe";
inline constexpr Fact kIconFile = "Tessarine.ico";
inline constexpr Fact kLoaderFile = "WebView2Loader.dll";
inline constexpr Fact kInstallParent = "Programs";  // LOCALAPPDATA\Programs\Tessarine
inline constexpr Fact kInstallFolder = "Tessarine";
// The last part of the name that one of those files takes when it is set aside in its
// folder, to be deleted as soon as it is free: Tessarine.exe.0123456789abcdef.tessarine-old.
inline constexpr Fact kLeftoverExtension = "tessarine-old";

// The boards: the default folder (home\Documents\Tessarine), the board files' extension, and what
// a fresh start makes in the boards folder.
inline constexpr Fact kDocumentsFolder = "Documents";
inline constexpr Fact kBoardsFolder = "Tessarine";
inline constexpr Fact kBoardExtension = "tessarine";
inline constexpr Fact kBackupsFolder = ".backups";
inline constexpr Fact kFreshStartPrefix = "pre-fresh-start-";
inline constexpr Fact kPersonalFolder = "Personal";

// The settings folder under APPDATA with its one file, and the data folder under LOCALAPPDATA.
inline constexpr Fact kSettingsFolder = "Tessarine";
inline constexpr Fact kSettingsFile = "settings.json";
inline constexpr Fact kDataFolder = "Tessarine";

// The shortcuts: home\Desktop\Tessarine.lnk, and in the Start menu's Programs folder a Tessarine
// folder with the program's and the uninstall's shortcuts.
inline constexpr Fact kDesktopFolder = "Desktop";
inline constexpr Fact kShortcutFile = "Tessarine.lnk";
inline constexpr Fact kUninstallShortcutFile = "Uninstall Tessarine.lnk";
inline constexpr Fact kStartMenuFolder = "Tessarine";
inline constexpr Fact kStartMenuProgramsPath =
    "Microsoft\\Windows\\Start Menu\\Programs";  // APPDATA

// Registry keys under HKEY_CURRENT_USER: the uninstall entry, named after the product, and the
// file type: the board files' extension and the class it names.
inline constexpr Fact kUninstallKey =
    Fact("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kName;
inline constexpr Fact kFileClass = "Tessarine.Board";
inline constexpr Fact kFileTypeKey = Fact("Software\\Classes\\.") + kBoardExtension;
inline constexpr Fact kFileClassKey = Fact("Software\\Classes\\") + kFileClass;
inline constexpr Fact kFileClassName = "Tessarine Board";
inline constexpr Fact kPublisher = "Tessarine";
// Which shortcuts the last install made, for a repair to make them again: a key of its own under
// the uninstall entry (whose values stay those that Settings reads), with a DWORD 0 or 1 each.
inline constexpr Fact kShortcutRecordKey = kUninstallKey + Fact("\\Shortcuts");
inline constexpr Fact kDesktopShortcutRecord = "Desktop";
inline constexpr Fact kStartMenuShortcutsRecord = "StartMenu";

// The command-line options of the uninstall, which the shortcut and the uninstall entry pass.
inline constexpr Fact kUninstallOption = "--uninstall";
inline constexpr Fact kKeepBoardsOption = "--keep-boards";
inline constexpr Fact kWipeBoardsOption = "--wipe-boards";
// The pages' language, as a BCP 47 tag (de, pt-BR, zh-CN), in the place of the display language's.
inline constexpr Fact kLanguageOption = "--lang";

// The uninstall's own copy in the temporary folder, which deletes the program's files once the
// program has ended: the option that starts that course (with the two handles it inherits), and
// the beginning of its file's name, followed by a part of each copy's own and ".exe".
inline constexpr Fact kRemovalCopyOption = "--remove-after-exit";
inline constexpr Fact kRemovalCopyPrefix = "TessarineRemoval-";

// The temporary folder's Edge profiles: the setup program's own, and the installed app's.
inline constexpr Fact kSetupEdgeProfile = "TessarineSetupProfile";
inline constexpr Fact kAppEdgeProfile = "TessarineAppProfile";

// The named mutex that lets one page per user be open at a time, in the logon session's local
// namespace and followed by a hash of the user's LOCALAPPDATA.
inline constexpr Fact kPageLock = "TessarineSetupPage";
// The named mutex that keeps a user's installs and repairs apart (the page's, --silent, --repair),
// named as the page lock is.
inline constexpr Fact kInstallLock = "TessarineInstall";
// The two pages' titles, which their windows show: a newer setup closes an older one's page by
// them.
inline constexpr Fact kSetupPageTitle = Fact("Install ") + kName;
inline constexpr Fact kUninstallPageTitle = Fact("Uninstall ") + kName;

// The routes that the pages' server answers: the page itself, the product image, and each page's
// API under its own prefix.
inline constexpr Fact kPageRoute = "/";
inline constexpr Fact kIconRoute = "/tessarine_icon.png";
inline constexpr Fact kSetupApi = "/api/setup/";
inline constexpr Fact kSetupScanRoute = kSetupApi + Fact("scan");
inline constexpr Fact kSetupPickFolderRoute = kSetupApi + Fact("pick-folder");
inline constexpr Fact kSetupInstallRoute = kSetupApi + Fact("install");
inline constexpr Fact kSetupHeartbeatRoute = kSetupApi + Fact("heartbeat");
inline constexpr Fact kSetupCloseRoute = kSetupApi + Fact("close");
inline constexpr Fact kUninstallApi = "/api/uninstall/";
inline constexpr Fact kUninstallRunRoute = kUninstallApi + Fact("run");
inline constexpr Fact kUninstallHeartbeatRoute = kUninstallApi + Fact("heartbeat");
inline constexpr Fact kUninstallCloseRoute = kUninstallApi + Fact("close");

// The post-install script's file in the temporary folder: the prefix, a part of each install's
// own, and the extension.
inline constexpr Fact kPostInstallScriptPrefix = "tessarine_setup_post";
inline constexpr Fact kPostInstallScriptExtension = ".ps1";

// The exit status of an unattended install (--silent), of a repair (--repair) and of a silent
// uninstall, which package managers map to their answers; the packaging manifests and the
// administrators' notes list the same numbers. The pages end with 0.
enum class SilentExit : int {
    installed = 0,          // installed, and everything asked for reads back as asked
    usage_error = 1,        // an option without its value, or a folder that is not a full path
    install_failed = 2,     // the install folder, the copy of the program, or the environment
    not_registered = 3,     // installed, but a value of the uninstall entry could not be made
    not_integrated = 4,     // installed and registered, but a shortcut or the file type is missing
    nothing_to_repair = 5,  // a repair found no install recorded for this user
    system_account = 6,     // run as LocalSystem or in session 0, for no user: nothing was done
    newer_installed = 7,    // a repair found a newer version installed: nothing was changed
    install_running = 8,    // another install or repair for this user did not end in time
};

}  // namespace tessarine::product
