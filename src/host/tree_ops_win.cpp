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
        std::vector<TreeEntry> entries;
        bool listed = for_each_name(folder, [&](const NamedEntry& entry) {
            entries.push_back({folder / entry.name, entry.directory, entry.link});
        });
        if (!listed) return std::nullopt;
        return entries;
    }
    // The listing gives each entry's attributes with its name, so nothing is queried twice.
    bool for_each_name(const fs::path& folder,
                       const std::function<void(const NamedEntry&)>& each) override {
        WIN32_FIND_DATAW data;
        std::wstring pattern = folder.native();
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
        pattern += L'*';
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) return false;
        do {
            std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            DWORD attributes = data.dwFileAttributes;
            each({name, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                  (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return true;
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
