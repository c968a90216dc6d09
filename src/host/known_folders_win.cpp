#include "host/handles.h"
#include "host/known_folders.h"
#include "host/system_dll.h"
#include "host/windows.h"

// The folder ids, defined here rather than taken from a library.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace tessarine::host {
namespace {

const KNOWNFOLDERID* const kFolders[] = {
    &FOLDERID_Profile,
    &FOLDERID_UserProfiles,
    &FOLDERID_Desktop,
    &FOLDERID_Documents,
    &FOLDERID_Downloads,
    &FOLDERID_Music,
    &FOLDERID_Pictures,
    &FOLDERID_Videos,
    &FOLDERID_Objects3D,
    &FOLDERID_Contacts,
    &FOLDERID_Favorites,
    &FOLDERID_Links,
    &FOLDERID_SavedGames,
    &FOLDERID_SavedSearches,
    &FOLDERID_CameraRoll,
    &FOLDERID_SavedPictures,
    &FOLDERID_Screenshots,
    &FOLDERID_Playlists,
    &FOLDERID_SkyDrive,
    &FOLDERID_OneDrive,
    &FOLDERID_SkyDriveDocuments,
    &FOLDERID_SkyDrivePictures,
    &FOLDERID_SkyDriveMusic,
    &FOLDERID_SkyDriveCameraRoll,
    &FOLDERID_RoamingAppData,
    &FOLDERID_LocalAppData,
    &FOLDERID_LocalAppDataLow,
    &FOLDERID_UserProgramFiles,
    &FOLDERID_StartMenu,
    &FOLDERID_Programs,
    &FOLDERID_Startup,
    &FOLDERID_Templates,
    &FOLDERID_Recent,
    &FOLDERID_SendTo,
    &FOLDERID_Cookies,
    &FOLDERID_History,
    &FOLDERID_InternetCache,
    &FOLDERID_Public,
    &FOLDERID_PublicDesktop,
    &FOLDERID_PublicDocuments,
    &FOLDERID_PublicDownloads,
    &FOLDERID_PublicMusic,
    &FOLDERID_PublicPictures,
    &FOLDERID_PublicVideos,
    &FOLDERID_ProgramData,
    &FOLDERID_CommonStartMenu,
    &FOLDERID_CommonPrograms,
    &FOLDERID_CommonStartup,
    &FOLDERID_CommonTemplates,
    &FOLDERID_ProgramFiles,
    &FOLDERID_ProgramFilesX64,
    &FOLDERID_ProgramFilesX86,
    &FOLDERID_ProgramFilesCommon,
    &FOLDERID_ProgramFilesCommonX64,
    &FOLDERID_ProgramFilesCommonX86,
    &FOLDERID_Windows,
    &FOLDERID_System,
    &FOLDERID_SystemX86,
    &FOLDERID_Fonts,
};

// The path of one known folder, through SHGetKnownFolderPath with `flags`; nothing when the shell
// cannot name it. shell32.dll and ole32.dll are loaded only when a known folder is asked for (by
// the uninstall's wipe, or for the desktop shortcut), which keeps them off every other course.
std::optional<Path> known_folder(const KNOWNFOLDERID& id, DWORD flags) {
    using GetPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    static const auto get_path =
        function_of<GetPath>(system_dll(L"shell32.dll"), "SHGetKnownFolderPath");
    if (get_path == nullptr) return std::nullopt;
    PWSTR path = nullptr;
    HRESULT result = get_path(id, flags, nullptr, &path);
    // The shell allocates the text also when it fails.
    const CoTaskMemory owned(path);
    std::optional<Path> folder;
    if (SUCCEEDED(result) && path != nullptr && *path != L'\0') folder.emplace(path);
    return folder;
}

}  // namespace

std::vector<Path> known_folders() {
    std::vector<Path> folders;
    for (const KNOWNFOLDERID* id : kFolders) {
        // KF_FLAG_DONT_VERIFY: the path is wanted whether or not the folder exists; nothing is
        // created.
        if (auto folder = known_folder(*id, KF_FLAG_DONT_VERIFY)) folders.push_back(*folder);
    }
    return folders;
}

std::optional<Path> desktop_folder() {
    // Without KF_FLAG_DONT_VERIFY the shell fails for a folder that is not there; nothing is
    // created.
    return known_folder(FOLDERID_Desktop, 0);
}

}  // namespace tessarine::host
