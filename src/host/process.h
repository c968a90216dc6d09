// Starting the Windows tools and programs that the flows use. Programs are always started by full
// path: CreateProcessW's own search looks in the current folder and the program's folder, where a
// downloaded file could have been planted.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/path.h"
#include "host/error.h"

namespace tessarine::host {

enum class ToolWindow { shown, hidden };  // hidden: CREATE_NO_WINDOW

struct ToolRun {
    std::string output;  // everything the tool wrote to its standard output
    std::uint32_t exit_code = 0;
    std::string errors{};  // everything it wrote to its standard error
};

// Starts the tool with an empty standard input, reads its standard output and error in full and
// waits until it exits (without a thread to read it, standard error is closed and stays empty).
// Fails only when the tool could not be started.
[[nodiscard]] Result<ToolRun> run_tool(const Path& program, std::span<const std::wstring> arguments,
                                       ToolWindow window);

// Variables set in one child's environment only, on top of this process's own.
struct EnvironmentVariable {
    std::wstring name;
    std::wstring value;
};

// Starts cmd.exe with "/D /V:OFF /C" (no AutoRun command of the registry's, no delayed expansion)
// and the command text passed literally, releases its handles at once and never waits for it. Its
// working folder is the system folder, where it also finds the system's programs (ping), so that it
// holds no folder open that the command is to remove. Its environment is `environment` and, of this
// process's own, only the Windows folder (SystemRoot and windir), which the network stack that ping
// uses needs.
//
// cmd.exe expands a variable of the text once and never looks inside its value, so a path passed
// as a variable is taken as it is. Wine's cmd does look inside, and would expand a %USERNAME% in a
// folder's name; without the user's variables there is nothing there for it to expand.
[[nodiscard]] Result<> start_cmd_detached(std::wstring_view command_text,
                                          std::span<const EnvironmentVariable> environment = {});

// Starts `copy`, a new file in the temporary folder that holds this very program, as a process that
// outlives this one, without a window: its command line is the quoted copy, `option` and two
// numbers, the values of the handles it inherits (and only those): one to this process, to wait
// for its end, and one to its own file, opened for deletion when its last handle closes, with
// read and delete sharing. So the copy's file goes by itself once the copy and whatever it hands
// the handle on to have ended, and at once when the start fails. Its working folder is the
// system folder, which it holds open, and its environment `environment` and the Windows folder.
[[nodiscard]] Result<> start_program_copy(const Path& copy, std::wstring_view option,
                                          std::span<const EnvironmentVariable> environment);

// The handles that a copy started so reads from its command line.
struct InheritedHandles {
    std::uint64_t process = 0;
    std::uint64_t file = 0;
};

// Waits up to `timeout` for the end of the process whose inherited handle is `handles.process`.
// False when that is no process's handle (a command line typed by hand): nothing to wait for.
[[nodiscard]] bool wait_for_inherited_process(const InheritedHandles& handles,
                                              std::chrono::milliseconds timeout);

// Hands the inherited handle to the copy's own file on to a short-lived system program (cmd.exe
// with "/c exit" and nothing else, no window) and closes this process's own, so that the last
// handle closes after this process's image is unmapped and the deletion on close can take the
// file. Gives the failure to start it; the file then goes with this process's handles, where the
// system allows that.
[[nodiscard]] Result<> hand_on_own_file(const InheritedHandles& handles);

// Starts a program as an ordinary child (inherited environment, working folder and standard
// handles; its window shows normally) and releases its handles. Gives its process id.
[[nodiscard]] Result<std::uint32_t> start_program(const Path& program,
                                                  std::span<const std::wstring> arguments);

// The tools, by their full paths in the system folder.
Path powershell_path();
Path reg_path();
Path cmd_path();

// Finds a program by its bare name in the system folder, the Windows folder and then each folder
// of PATH; never in the running program's folder nor the current one.
[[nodiscard]] std::optional<Path> search_program(std::wstring_view file_name);

// An environment block of the variables of this process named in `inherited` (names compared
// without regard to case), with `extra` set on top (replacing variables of the same names), sorted
// as CreateProcessW expects.
[[nodiscard]] std::wstring environment_block_with(std::span<const std::wstring_view> inherited,
                                                  std::span<const EnvironmentVariable> extra);

}  // namespace tessarine::host
