// An install as the user's machine holds it, read back: the program's files, the uninstall entry
// and the shortcuts; and builds of the program under test that differ from it in bytes or version.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace tessarine::test {

// Deletes the uninstall entry and the file type's two keys from HKCU.
void delete_product_keys();

// A string value of the uninstall entry; nothing when the entry or the value is missing.
std::optional<std::string> entry_value(std::wstring_view name);

// Every value under the product's keys and their subkeys, as "KEY\NAME" (NAME empty for the
// default) to "TYPE DATA" in UTF-8: "REG_SZ Tessarine", "REG_DWORD 1".
std::map<std::string, std::string> product_registry();

struct Shortcut {
    std::string target, arguments, icon, working_directory;
    bool operator==(const Shortcut&) const = default;
};
void PrintTo(const Shortcut& s, std::ostream* out);

// The shortcut file read back through the shell; nothing when it is not there or not a link.
std::optional<Shortcut> read_shortcut(const fs::path& file);

// What setup's script makes for an install in `install_dir`.
Shortcut shortcut_to(const fs::path& install_dir, std::string arguments = {});

// Whether the folder holds the three files of an install of `program` (by default the program
// under test), byte for byte, and nothing else.
testing::AssertionResult holds_only_a_fresh_install(const fs::path& folder,
                                                    const fs::path& program = tessarine_exe());

// Whether the desktop shortcut (in the prefix's Desktop), the sandbox's Start-menu shortcuts and
// the uninstall entry all name the install in `install_dir`.
testing::AssertionResult entry_and_shortcuts_name(const Sandbox& sandbox,
                                                  const fs::path& install_dir);

// Writes the program under test to `destination` with bytes of its own at the end, which Windows
// does not read: an older build of the same version.
void write_old_build(const fs::path& destination);

// Writes the program under test to `destination` as a build of `version` (as many characters as
// the real version), its version text changed where the program keeps it.
void write_build_of_version(const fs::path& destination, std::string_view version);

// A page session as the user starts it: the program under its own name and lock, Edge (the
// stand-in) showing its page.
struct OpenPage {
    Process process;
    PageAddress port;  // the page's port and key
};

// The sequences of installs, uninstalls and open pages that a user or a management tool runs on
// one machine, with the PowerShell stand-in carrying out setup's script. The user's own files
// (boards, files beside the product's) are laid out first and must be as they were at the end.
class InstallSequence : public testing::Test {
protected:
    explicit InstallSequence(std::string_view name) : sandbox_(name) {}
    void SetUp() override;
    void TearDown() override;

    Environment environment() const;
    // Runs `program` in the sandbox; the exit status, or nothing when it still ran after a minute.
    std::optional<std::uint32_t> run(const fs::path& program, std::vector<std::wstring> arguments);
    // Starts a page and waits for Edge's `nth` start (1 for the first page of the test): the
    // page's port. With a title the stand-in shows a window of that title.
    std::optional<OpenPage> open_page(const fs::path& program, std::vector<std::wstring> arguments,
                                      std::size_t nth, const std::wstring& title = {});
    // The page of Edge's `nth` start, once there is one.
    std::optional<PageAddress> nth_page_port(std::size_t nth);

    fs::path default_dir() const { return sandbox_.localappdata / "Programs" / "Tessarine"; }

    // Five seconds after everything ended: `newest` in place in `folder` byte for byte (and
    // nothing else there), the entry and the shortcuts naming it, and the user's files unchanged.
    void expect_newest_in_place(const fs::path& folder, const fs::path& newest = tessarine_exe());

    Sandbox sandbox_;

private:
    std::vector<fs::path> users_files_;
    std::vector<std::optional<std::string>> users_bytes_;
};

}  // namespace tessarine::test
