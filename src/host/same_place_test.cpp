#include "host/same_place.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/windows_path.h"
#include "support/memory_files.h"

namespace tessarine::host {
namespace {

// Files in memory where some paths lead elsewhere, as a drive letter mapped onto a folder (subst,
// a network drive) or a junction does: final_path follows them, for what is there.
class LinkedFiles : public test::MemoryFiles {
public:
    void link(std::wstring from, std::wstring to) {
        links_.emplace_back(std::move(from), std::move(to));
    }
    void cannot_tell() { tells_ = false; }

    Result<Path> final_path(const Path& path) override {
        if (!tells_) return Files::final_path(path);
        if (kind_of(path, *this) == Kind::missing) {
            return std::unexpected(Error{"CreateFileW", code::file_not_found});
        }
        return resolved(path);
    }
    Result<Kind> kind(const Path& path) override { return MemoryFiles::kind(resolved(path)); }

private:
    // The path with the start that a link names replaced by where it leads.
    Path resolved(const Path& path) const {
        const std::wstring& text = path.native();
        for (const auto& [from, to] : links_) {
            const bool under = text.size() > from.size() && text[from.size()] == L'\\';
            if ((text.size() == from.size() || under) &&
                to_lower_unicode(utf8_from_wide(text.substr(0, from.size()))) ==
                    to_lower_unicode(utf8_from_wide(from))) {
                return Path(to + text.substr(from.size()));
            }
        }
        return path;
    }

    std::vector<std::pair<std::wstring, std::wstring>> links_;
    bool tells_ = true;
};

TEST(SamePlace, KnowsAFolderByWhatItIsWhateverItsSpelling) {
    LinkedFiles files;
    files.add_file(Path(L"C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine\\Tessarine.exe"), "p");
    files.add_folder(Path(L"C:\\Users\\u\\Apps\\Tessarine"));
    files.link(L"M:", L"C:\\Users\\u\\AppData\\Local");             // a drive mapped onto a parent
    files.link(L"C:\\Users\\u\\Linked", L"C:\\Users\\u\\AppData");  // a junction on the way
    const Path installed(L"C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine");
    struct Case {
        const wchar_t* other;
        bool same;
    };
    const Case cases[] = {
        {L"C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine", true},
        {L"c:\\users\\U\\appdata\\local\\programs\\TESSARINE\\", true},
        {L"M:\\Programs\\Tessarine", true},
        {L"C:\\Users\\u\\Linked\\Local\\Programs\\Tessarine", true},
        {L"\\\\?\\C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine", true},
        {L"C:\\Users\\u\\Apps\\Tessarine", false},
        {L"M:\\Programs", false},
        // Not there: only the text can tell, and it tells another place.
        {L"N:\\Programs\\Tessarine", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_from_wide(c.other));
        EXPECT_EQ(same_place(installed, Path(c.other), files), c.same);
        EXPECT_EQ(same_place(Path(c.other), installed, files), c.same);
    }
    EXPECT_TRUE(place_within(Path(L"M:\\Programs\\Tessarine\\Tessarine.exe"),
                             Path(L"C:\\Users\\u\\AppData"), files));
    EXPECT_FALSE(place_within(Path(L"C:\\Users\\u\\Apps\\Tessarine"), installed, files));

    // Where the file system cannot tell, the texts decide.
    files.cannot_tell();
    EXPECT_FALSE(same_place(installed, Path(L"M:\\Programs\\Tessarine"), files));
    EXPECT_TRUE(
        same_place(installed, Path(L"C:/Users/u/AppData/Local/Programs/Tessarine."), files));
}

}  // namespace
}  // namespace tessarine::host
