#include "host/windows.h"
#include "storage/remove_tree.h"

namespace tessarine {
namespace fs = std::filesystem;
namespace {

TreeEntry entry_for(const fs::path& path, DWORD attributes) {
    return {path, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
}

// Looks at each entry's FILE_ATTRIBUTE_REPARSE_POINT: std::filesystem cannot tell a link from its
// target on this platform, so its remove_all would walk through a junction.
class WindowsTreeOps final : public TreeOps {
public:
    std::optional<TreeEntry> look(const fs::path& path) override {
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
        return entry_for(path, attributes);
    }
    std::optional<std::vector<TreeEntry>> list(const fs::path& folder) override {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, 0);
        if (find == INVALID_HANDLE_VALUE) return std::nullopt;
        std::vector<TreeEntry> entries;
        do {
            std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            entries.push_back(entry_for(folder / name, data.dwFileAttributes));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return entries;
    }
    bool remove_file(const TreeEntry& entry) override {
        if (DeleteFileW(entry.path.c_str())) return true;
        // A read-only file is still the user's to remove with the rest.
        SetFileAttributesW(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileW(entry.path.c_str());
    }
    bool remove_directory(const TreeEntry& entry) override {
        return RemoveDirectoryW(entry.path.c_str());
    }
};

}  // namespace

TreeOps& platform_tree_ops() {
    static WindowsTreeOps ops;
    return ops;
}

}  // namespace tessarine
