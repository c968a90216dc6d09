#include "support/boards_folders.h"

#include <windows.h>

namespace tessarine::test {

std::vector<BoardsFolderCase> boards_folder_cases(const Sandbox& sandbox) {
    const fs::path install = sandbox.localappdata / "Programs" / "Tessarine";
    return {
        {"OneDrive", sandbox.home / "OneDrive"},
        {"LOCALAPPDATA", sandbox.localappdata},
        {"APPDATA", sandbox.appdata},
        {"home", sandbox.home},
        {"Documents", sandbox.home / "Documents"},
        {"the install folder", install},
        {"the folder above the install folder", install.parent_path()},
        {"a work folder", sandbox.root / "Work"},
        {"the default boards folder", sandbox.default_boards(), true},
    };
}

Environment one_drive_environment(const Sandbox& sandbox) {
    return {{L"OneDrive", (sandbox.home / "OneDrive").native()}};
}

MixedFolder lay_out_boards_and_files(const fs::path& folder) {
    MixedFolder laid{
        .boards = {"Top.tessarine", "Sub\\Idea.tessarine", "Personal\\Diary.tessarine",
                   "OnlyBoards\\One.tessarine"},
        .archived = {".backups\\pre-fresh-start-1000\\Old.tessarine",
                     ".backups\\pre-fresh-start-1000\\Sub\\Older.tessarine"},
        .users = {"report.pdf", "OtherApp\\data.db", "Sub\\notes.txt", "Personal\\taxes-2024.pdf",
                  "Deep\\Er\\Deep.tessarine", "Shout.TESSARINE", "plan.tessarine.bak",
                  ".hidden\\h.tessarine"},
    };
    for (const auto* list : {&laid.boards, &laid.archived, &laid.users}) {
        for (const fs::path& file : *list) write_file(folder / file, narrow(file.native()));
    }
    return laid;
}

std::vector<std::string> not_intact(const fs::path& folder, const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& path : paths) {
        if (read_file(folder / path) != narrow(path.native())) out.push_back(narrow(path.native()));
    }
    return out;
}

std::vector<std::string> present(const fs::path& folder, const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& path : paths) {
        if (GetFileAttributesW((folder / path).c_str()) != INVALID_FILE_ATTRIBUTES) {
            out.push_back(narrow(path.native()));
        }
    }
    return out;
}

}  // namespace tessarine::test
