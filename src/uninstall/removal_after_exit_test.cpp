#include "uninstall/removal_after_exit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "support/memory_files.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

constexpr std::wstring_view kFolder = L"C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine";
const Path kProgram = Path(kFolder) / L"Tessarine.exe.0123456789abcdef.tessarine-old";
const Path kIcon = Path(kFolder) / L"Tessarine.ico.00000000000000ff.tessarine-old";

// Files whose deletion fails as an open file's does, the first `busy` tries of each path.
class BusyFiles final : public test::MemoryFiles {
public:
    std::map<std::wstring, int> busy;
    host::Result<> delete_file(const Path& file) override {
        if (auto it = busy.find(file.native()); it != busy.end() && it->second != 0) {
            --it->second;
            return std::unexpected(host::Error{"DeleteFileW", 32});  // ERROR_SHARING_VIOLATION
        }
        return MemoryFiles::delete_file(file);
    }
};

TEST(RemovalVariables, CarryTheFilesAndTheFolderToTheCopy) {
    const RemovalAfterExit removal{{kProgram, kIcon}, Path(kFolder)};
    std::map<std::wstring, std::wstring, std::less<>> environment;
    for (const host::EnvironmentVariable& variable : removal_variables(removal)) {
        environment[variable.name] = variable.value;
    }
    EXPECT_THAT(environment, ElementsAre(testing::Pair(L"TESSARINE_REMOVE_1", kProgram.native()),
                                         testing::Pair(L"TESSARINE_REMOVE_2", kIcon.native()),
                                         testing::Pair(L"TESSARINE_REMOVE_DIR", kFolder)));
    auto read = [&](std::wstring_view name) -> std::optional<std::wstring> {
        auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };
    EXPECT_EQ(removal_from_variables(read), removal);
    // The files end at the first one missing or empty; an empty folder is none.
    environment[L"TESSARINE_REMOVE_4"] = L"C:\\after\\a\\gap.tessarine-old";
    environment[L"TESSARINE_REMOVE_DIR"] = L"";
    EXPECT_EQ(removal_from_variables(read), (RemovalAfterExit{{kProgram, kIcon}, std::nullopt}));
    environment[L"TESSARINE_REMOVE_1"] = L"";
    EXPECT_EQ(removal_from_variables(read), RemovalAfterExit{});
}

TEST(RemoveAfterExit, DeletesOnlySetAsideFilesAndTheFolderOnlyWhenEmpty) {
    struct Case {
        const char* name;
        std::vector<std::wstring> more;  // in the folder besides the two set-aside files
        bool folder_removed;
        std::vector<std::string> left;  // of the folder's entries
    };
    const Case cases[] = {
        {"only its own files", {}, true, {}},
        // A product file's own name, a reinstall's file, is never deleted; nor a user's file.
        {"a reinstall's program", {L"Tessarine.exe"}, false, {"tessarine.exe"}},
        {"the user's file", {L"notes.tessarine-old"}, false, {"notes.tessarine-old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryFiles files;
        files.add_file(kProgram, "program");
        files.add_file(kIcon, "icon");
        RemovalAfterExit removal{{kProgram, kIcon}, Path(kFolder)};
        for (const std::wstring& name : c.more) {
            files.add_file(Path(kFolder) / name, "kept");
            removal.files.push_back(Path(kFolder) / name);
        }
        int pauses = 0;
        RemovalDone done = remove_after_exit(removal, files, [&](auto) { ++pauses; });
        EXPECT_EQ(done.folder_removed, c.folder_removed);
        EXPECT_THAT(done.left, testing::IsEmpty());
        EXPECT_EQ(pauses, 0);
        std::vector<std::string> left;
        for (const std::string& path : files.paths()) {
            const std::string prefix = utf8_from_wide(std::wstring(kFolder)) + "\\";
            if (to_lower_unicode(path).starts_with(to_lower_unicode(prefix))) {
                left.push_back(to_lower_unicode(path.substr(prefix.size())));
            }
        }
        EXPECT_EQ(left, c.left);
    }
}

TEST(RemoveAfterExit, AFileInUseIsTriedAgainForAboutThirtySecondsThenLeft) {
    BusyFiles files;
    files.add_file(kProgram, "program");
    files.add_file(kIcon, "icon");
    files.busy[kProgram.native()] = 3;  // the uninstalling program, ending
    files.busy[kIcon.native()] = 1000;  // held open by a viewer throughout
    std::vector<std::chrono::milliseconds> pauses;
    RemovalDone done =
        remove_after_exit({{kProgram, kIcon}, Path(kFolder)}, files,
                          [&](std::chrono::milliseconds pause) { pauses.push_back(pause); });
    EXPECT_FALSE(files.has_file(kProgram));
    EXPECT_THAT(done.left, ElementsAre(kIcon));
    EXPECT_FALSE(done.folder_removed);
    ASSERT_EQ(pauses.size(), 19u);
    EXPECT_THAT(std::vector(pauses.begin(), pauses.begin() + 7),
                ElementsAre(50ms, 100ms, 200ms, 400ms, 800ms, 1600ms, 2000ms));
    std::chrono::milliseconds total{};
    for (auto pause : pauses) total += pause;
    EXPECT_GT(total, 25s);
    EXPECT_LT(total, 35s);
}

TEST(RemoveAfterExit, AFolderInThePlaceOfAFileStaysAndAMissingOneIsDone) {
    test::MemoryFiles files;
    files.add_folder(kProgram);
    files.add_file(kProgram / L"inside.txt", "mine");
    RemovalDone done = remove_after_exit({{kProgram, kIcon}, Path(kFolder)}, files,
                                         [](auto) { FAIL() << "nothing to wait for"; });
    EXPECT_TRUE(files.has_file(kProgram / L"inside.txt"));
    EXPECT_THAT(done.left, testing::IsEmpty());
    EXPECT_FALSE(done.folder_removed);
}

}  // namespace
}  // namespace tessarine
