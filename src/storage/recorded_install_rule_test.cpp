/*
 * Runs the reading and the judging together over a table of folder layouts held in memory. Each
 * case gets fresh files, so nothing laid out for one can affect the next, and both the state and
 * the exact reason are compared.
 */
#include "storage/recorded_install_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "base/product.h"
#include "base/text.h"
#include "support/memory_files.h"

namespace tessarine {
namespace {

using enum RecordedState;

// A build of this product as its file keeps it: anything, the stamp, anything.
std::string build_of(std::string_view version) {
    // The mark is appended by its size rather than as a C string. The NUL closes the version, so
    // the text after it must not turn up in the version that is read back.
    std::string bytes = "MZ program ";
    bytes.append(product::kStamp.mark, sizeof product::kStamp.mark);
    bytes.append(version).push_back('\0');
    return bytes + " the rest";
}

TEST(RecordedInstall, OnlyAFolderHoldingThisProductIsAnInstall) {
    const std::wstring home = L"C:\\Users\\u";
    const std::wstring apps = L"C:\\Users\\u\\Apps\\Tessarine";
    // One row: the label shown on failure, the recorded text, a function that fills the files
    // before reading, and the verdict expected.
    struct Case {
        const char* what;
        std::optional<std::wstring> location;
        std::function<void(test::MemoryFiles&)> lay_out;
        RecordedState state;
        const char* reason;
    };
    // For rows whose verdict needs no file at all.
    const auto nothing = [](test::MemoryFiles&) {};
    const Case cases[] = {
        {"no entry", std::nullopt, nothing, none, "no uninstall entry with an InstallLocation"},
        {"relative", L"Apps\\Tessarine", nothing, not_an_install,
         "InstallLocation is not a full path"},
        {"trailing space", apps + L" ", nothing, not_an_install,
         "InstallLocation is a folder text that Windows or the shell would change"},
        {"a % the shell expands", L"C:\\Users\\u\\%1",
         [](test::MemoryFiles& f) {
             // A genuine build is put there, so only the fault in the text can be what refuses the
             // folder.
             f.add_file(Path(L"C:\\Users\\u\\%1\\Tessarine.exe"), build_of("1.0.0"));
         },
         not_an_install, "InstallLocation is a folder text that Windows or the shell would change"},
        {"the home folder", home,
         [&](test::MemoryFiles& f) {
             // Even a real build does not make the home folder an install, since protection is
             // checked before content.
             f.add_file(Path(home + L"\\Tessarine.exe"), build_of("1.0.0"));
         },
         not_an_install, "InstallLocation names a protected folder"},
        {"an empty known folder", home + L"\\Music",
         [&](test::MemoryFiles& f) { f.add_folder(Path(home + L"\\Music")); }, not_an_install,
         "InstallLocation names a protected folder"},
        {"a drive root", L"D:\\", nothing, not_an_install,
         "InstallLocation names a protected folder"},
        {"missing", apps, nothing, nothing_there, "the folder is not there"},
        {"empty", apps, [&](test::MemoryFiles& f) { f.add_folder(Path(apps)); }, nothing_there,
         "the folder is empty"},
        {"only leftovers", apps,
         [&](test::MemoryFiles& f) {
             // A leftover alone leaves the folder empty by the rule, so the verdict is the same as
             // for a bare folder.
             f.add_file(Path(apps + L"\\Tessarine.exe.0123456789abcdef.tessarine-old"), "old");
         },
         nothing_there, "the folder is empty"},
        {"a file", apps, [&](test::MemoryFiles& f) { f.add_file(Path(apps), "x"); }, not_an_install,
         "InstallLocation names a file"},
        {"foreign files", apps,
         [&](test::MemoryFiles& f) {
             f.add_file(Path(apps + L"\\notes.txt"), "mine");
             // A name that begins like the product's is still foreign content unless it is a
             // leftover name.
             f.add_file(Path(apps + L"\\Tessarine.ico"), "my icon");
         },
         not_an_install, "the folder holds no Tessarine.exe"},
        {"a subfolder only", apps,
         [&](test::MemoryFiles& f) { f.add_folder(Path(apps + L"\\sub")); }, not_an_install,
         "the folder holds no Tessarine.exe"},
        {"another product's Tessarine.exe", apps,
         [&](test::MemoryFiles& f) {
             // The right file name without the stamp yields no version, which separates this
             // reason from that of a missing program.
             f.add_file(Path(apps + L"\\Tessarine.exe"), "MZ another program");
         },
         not_an_install, "the folder's Tessarine.exe is another program"},
        {"a folder named Tessarine.exe", apps,
         [&](test::MemoryFiles& f) { f.add_folder(Path(apps + L"\\Tessarine.exe")); },
         not_an_install, "the folder holds no Tessarine.exe"},
        {"this product", apps,
         [&](test::MemoryFiles& f) {
             f.add_file(Path(apps + L"\\Tessarine.exe"), build_of("1.0.0"));
             // Files of the user's beside the program do not change the verdict.
             f.add_file(Path(apps + L"\\boards.txt"), "the user's");
         },
         install, "version 1.0.0"},
        {"a newer build of it", L"\\\\server\\share\\Apps",
         [](test::MemoryFiles& f) {
             // The version is reported as found and not compared with the running build; a network
             // share is accepted as a full path.
             f.add_file(Path(L"\\\\server\\share\\Apps\\Tessarine.exe"), build_of("2.1.0"));
         },
         install, "version 2.1.0"},
    };
    // Documents has no row of its own; Music serves the row for an empty known folder.
    const std::array<Path, 2> known{Path(home + L"\\Music"), Path(home + L"\\Documents")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryFiles files;
        c.lay_out(files);
        const ProtectedFolders protected_folders(Path(home), known);
        // With no location there is no folder to read, so default facts are passed, as
        // read_recorded_install does.
        const RecordedFolderFacts facts =
            c.location ? read_recorded_folder_facts(Path(*c.location), files, protected_folders)
                       : RecordedFolderFacts{};
        EXPECT_EQ(judge_recorded_install(c.location, facts),
                  (RecordedVerdict{.state = c.state, .reason = c.reason}));
    }
}

}  // namespace
}  // namespace tessarine
