// An installation laid out in a sandbox as setup and the product leave it, for the uninstall tests:
// a copy of the program under test in the install folder, the product's traces in the user's
// folders, the user's own files beside them, and the boards.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace tessarine::test {

// Copies the program under test to `destination`, creating its folder. The uninstall deletes the
// program that runs it, so it is never run from the build folder.
void copy_program(const fs::path& destination);

// The default install folder, LOCALAPPDATA\Programs\Tessarine, with the program under test as
// Tessarine.exe and stand-ins for the icon file and the loader library. Gives the program's path.
fs::path install_program(const Sandbox& sandbox);

// The settings folder (with a settings file naming no boards folder), LOCALAPPDATA\Tessarine, the
// desktop shortcut, the Start-menu folder with its two shortcuts, the two shortcuts directly in
// the Start-menu programs folder, and both Edge profiles in TEMP. Gives the paths that a cleanup
// removes, each of them one that this made.
std::vector<fs::path> lay_out_product_traces(const Sandbox& sandbox);

// Files of the user's next to the product's traces, with names close to theirs. Gives their paths;
// no cleanup may remove any of them.
std::vector<fs::path> lay_out_neighbours(const Sandbox& sandbox);

// A settings file that records nothing but `root` (UTF-8 text) as the boards folder.
void record_storage_root(const Sandbox& sandbox, std::string_view root);

// The default boards folder with a board at the top, one a level down, the archive `.backups` and
// the `Personal` folder. Gives the files.
std::vector<fs::path> lay_out_default_boards(const Sandbox& sandbox);

// The paths of `paths` that exist (links not followed), as text for a readable failure.
std::vector<std::string> existing(const std::vector<fs::path>& paths);
// The paths of `paths` that do not exist.
std::vector<std::string> missing(const std::vector<fs::path>& paths);

// Every path under `folder`, relative to it, sorted, with the text of each small file and the size
// of each larger one: the state of a tree.
std::vector<std::string> tree_state(const fs::path& folder);

// The lines of the log at `log` without their times: "step\tresult[\tdetail]".
std::vector<std::string> steps_of(const fs::path& log);

// The names of the uninstall's copies of the program in `temp` (TessarineRemoval-*), which go once
// each copy has done its removal and ended.
std::vector<std::string> removal_copies(const fs::path& temp);

// Polls `done` every 100 ms until it holds or `timeout` has passed. Gives its last answer.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The first Edge start recorded in `edge_log`, waited for up to `timeout`: its arguments.
std::optional<std::vector<std::string>> wait_for_edge_start(const fs::path& edge_log,
                                                            std::chrono::milliseconds timeout);

// The page of the "--app=http://127.0.0.1:PORT/?key=KEY" argument among `edge_arguments`.
std::optional<PageAddress> app_address(const std::vector<std::string>& edge_arguments);

// A copy of the program at `program` running its uninstall page in the sandbox, and the port that
// page was opened at.
struct UninstallPage {
    Process process;
    PageAddress port;  // the page's port and key
};
// Copies the program there, starts it with --uninstall and waits up to 20 s for its Edge start.
// Nothing, with the step on the error stream, when one of those fails.
std::optional<UninstallPage> start_uninstall_page(const fs::path& program, const Sandbox& sandbox);

}  // namespace tessarine::test
