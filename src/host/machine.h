// The machine a course works on, as small interfaces: its files, the user's registry, the
// environment, the shell, the processes it starts and the program that is running. The program's
// entry point makes the system's machine once (host/system_machine.h) and hands it to the course;
// the tests hand the courses one in memory (tests/support/memory_machine.h). Every failure is a
// host::Result, with the failing call and the system's code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "host/error.h"
#include "host/files.h"
#include "host/process.h"
#include "host/shell_values.h"

namespace tessarine::host {

// The current user's registry, HKEY_CURRENT_USER. Keys are paths below it with backslashes.
class Registry {
public:
    virtual ~Registry() = default;
    // The value `name` of `key` (empty: the key's default value), of whatever type; an expandable
    // string is read as it is stored, and reads as `other`. Fails with the system's code when the
    // key or the value is missing (ERROR_FILE_NOT_FOUND) or cannot be read.
    [[nodiscard]] virtual Result<RegistryValue> read(std::wstring_view key,
                                                     std::wstring_view name) = 0;
    // Creates `key` with its missing parents and sets the value, replacing one of any type. A
    // value of type `other` is refused with ERROR_INVALID_PARAMETER.
    [[nodiscard]] virtual Result<> write(std::wstring_view key, std::wstring_view name,
                                         const RegistryValue& value) = 0;
    // Deletes `key` with its subkeys and values. A key that is not there fails as not found.
    [[nodiscard]] virtual Result<> delete_key(std::wstring_view key) = 0;
    // Calls `each` with the name of every value of `key` (the default value's is empty), valid
    // during the call. Fails when the key is not there or cannot be read.
    [[nodiscard]] virtual Result<> list_values(
        std::wstring_view key, const std::function<void(std::wstring_view name)>& each) = 0;
};

// The process's environment: its variables and the folders the system names.
class Environment {
public:
    virtual ~Environment() = default;
    // The variable's value; present also when it is set to the empty text.
    [[nodiscard]] virtual std::optional<std::wstring> variable(std::wstring_view name) const = 0;
    // The temporary folder as GetTempPathW reports it.
    [[nodiscard]] virtual Path temp_directory() const = 0;
    // The paths of the usual known folders that the shell can name (host/known_folders.h).
    [[nodiscard]] virtual std::vector<Path> known_folders() const = 0;
    // The user's Desktop as the shell has it; nothing when it cannot name one that is there.
    [[nodiscard]] virtual std::optional<Path> desktop_folder() const = 0;
};

// What the program asks of the Windows shell (host/shell.h).
class Shell {
public:
    virtual ~Shell() = default;
    // Opens the address with its scheme's "open" verb: for an http address, the default browser.
    [[nodiscard]] virtual Result<> open_address(std::string_view address) = 0;
    // Explorer takes the file type's icon and open command from the registry again.
    virtual void announce_association_change() = 0;
    // The shortcut file's stored texts, or the failing call with its code.
    [[nodiscard]] virtual Result<ShortcutFacts> read_shortcut(const Path& file) = 0;
    // Writes the shortcut file, replacing one that is there; its folder must exist.
    [[nodiscard]] virtual Result<> write_shortcut(const Path& file, const ShortcutFacts& facts) = 0;
    // The system's folder dialog, modal to `owner` (a window handle, or null): the chosen folder,
    // or nothing when the user cancelled.
    [[nodiscard]] virtual Result<std::optional<std::wstring>> show_folder_dialog(
        std::wstring_view title, void* owner) = 0;
};

// The programs a course starts, always by full path (host/process.h).
class Processes {
public:
    virtual ~Processes() = default;
    // Runs the tool to its end with its output and error read in full; fails only when it could
    // not be started, or its end or its exit status could not be had.
    [[nodiscard]] virtual Result<ToolRun> run_tool(const Path& program,
                                                   std::span<const std::wstring> arguments,
                                                   ToolWindow window) = 0;
    // Starts a program as an ordinary child and lets it go; gives its process id.
    [[nodiscard]] virtual Result<std::uint32_t> start_program(
        const Path& program, std::span<const std::wstring> arguments) = 0;
    // Starts cmd.exe on the command text, detached, with `environment` (start_cmd_detached).
    [[nodiscard]] virtual Result<> start_cmd_detached(
        std::wstring_view command_text, std::span<const EnvironmentVariable> environment) = 0;
};

// The program that an install places: the running one, known by its own file rather than by its
// name, since an uninstall may have renamed it aside since it started.
class ProgramSource {
public:
    virtual ~ProgramSource() = default;
    // The program's path as it was named when it started.
    [[nodiscard]] virtual Result<Path> path() = 0;
    // Whether `file` is the program's own file, whatever either is named now.
    [[nodiscard]] virtual Result<bool> is(const Path& file) = 0;
    // The program's bytes.
    [[nodiscard]] virtual Result<std::string> bytes() = 0;
};

// One machine: what every course is given.
struct Machine {
    Files& files;
    Registry& registry;
    Environment& environment;
    Shell& shell;
    Processes& processes;
    ProgramSource& program;
};

}  // namespace tessarine::host
