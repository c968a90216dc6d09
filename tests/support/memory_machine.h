// A user's machine in memory, for the tests of the courses: files (memory_files.h), the
// registry and the shell (memory_integration.h), the environment, the processes the course
// starts and the program that places itself. Nothing reaches the system it runs on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/product.h"
#include "base/text.h"
#include "host/machine.h"
#include "storage/program_files.h"
#include "support/course_fixture.h"
#include "support/memory_files.h"
#include "support/memory_integration.h"

namespace tessarine::test {

// Variables by name, compared without regard to case as Windows compares them, and the folders
// the system would name. Without a temporary folder set, GetTempPathW's answer is one that the
// machine's files do not hold.
class MemoryEnvironment final : public host::Environment {
public:
    using Setting = std::pair<std::wstring, std::optional<std::wstring>>;
    MemoryEnvironment() = default;
    MemoryEnvironment(std::initializer_list<Setting> settings) { set(settings); }

    // Sets each variable, or with nothing removes it.
    void set(std::initializer_list<Setting> settings) {
        for (const auto& [name, value] : settings) {
            if (value) {
                variables[folded(name)] = *value;
            } else {
                variables.erase(folded(name));
            }
        }
    }

    std::optional<std::wstring> variable(std::wstring_view name) const override {
        auto found = variables.find(folded(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    }
    Path temp_directory() const override { return temp; }
    std::vector<Path> known_folders() const override { return known; }
    std::optional<Path> desktop_folder() const override { return desktop; }

    std::map<std::wstring, std::wstring> variables;  // by the name folded to lower case
    Path temp = Path(LR"(X:\no temporary folder\)");
    std::vector<Path> known;
    std::optional<Path> desktop;

private:
    static std::wstring folded(std::wstring_view name) {
        std::wstring out(name);
        for (wchar_t& c : out) c = static_cast<wchar_t>(simple_lower(c));
        return out;
    }
};

// Records every program it is asked to start; `answer` says what a tool's run gives. Without an
// answer a start fails as the native build's does: the program is not there.
class MemoryProcesses final : public host::Processes {
public:
    struct Started {
        Path program;
        std::vector<std::wstring> arguments;
    };
    std::vector<Started> started;
    std::function<host::Result<host::ToolRun>(const Started&)> answer;

    host::Result<host::ToolRun> run_tool(const Path& program,
                                         std::span<const std::wstring> arguments,
                                         host::ToolWindow) override {
        started.push_back({program, {arguments.begin(), arguments.end()}});
        if (answer) return answer(started.back());
        return not_started();
    }
    host::Result<std::uint32_t> start_program(const Path& program,
                                              std::span<const std::wstring> arguments) override {
        started.push_back({program, {arguments.begin(), arguments.end()}});
        return not_started();
    }
    host::Result<> start_cmd_detached(std::wstring_view command_text,
                                      std::span<const host::EnvironmentVariable>) override {
        started.push_back({Path(L"cmd.exe"), {std::wstring(command_text)}});
        return not_started();
    }
    host::Result<> start_program_copy(const Path& copy, std::wstring_view option,
                                      std::span<const host::EnvironmentVariable>) override {
        started.push_back({copy, {std::wstring(option)}});
        return not_started();
    }
    // A machine in memory has no process to wait for: the copy's course does nothing on it.
    bool wait_for_inherited_process(const host::InheritedHandles&,
                                    std::chrono::milliseconds) override {
        return false;
    }
    host::Result<> hand_on_own_file(const host::InheritedHandles&) override {
        return not_started();
    }

    // Whether a start of a program of that file name was asked for.
    [[nodiscard]] bool ran(std::wstring_view file_name) const {
        return std::ranges::any_of(
            started, [&](const Started& start) { return start.program.name() == file_name; });
    }

private:
    static std::unexpected<host::Error> not_started() {
        return std::unexpected(host::Error{"CreateProcessW", host::code::file_not_found});
    }
};

// A build of the program as its file keeps it: bytes of its own with the product's stamp
// (base/product_stamp.h), of this version unless told.
inline std::string program_bytes(std::string_view version = product::kVersion.text()) {
    std::string bytes = "program ";
    bytes.append(product::kStamp.mark, sizeof product::kStamp.mark);
    bytes.append(version).push_back('\0');
    return bytes;
}

// The user u's machine: C:\Users\u with its AppData folders and the Start menu's programs folder,
// the variables that name them, and the setup program in Downloads.
struct MemoryMachine {
    explicit MemoryMachine(
        Path program_path = Path(LR"(C:\Users\u\Downloads\TessarineSetup.exe)"))
        : program(std::move(program_path), files) {
        files.add_file(*program.path(), program_bytes());
        files.add_folder(Path(LR"(C:\Users\u\AppData\Local)"));
        files.add_folder(
            Path(LR"(C:\Users\u\AppData\Roaming\Microsoft\Windows\Start Menu\Programs)"));
        files.add_folder(Path(LR"(C:\Users\u\Desktop)"));
        integration.files = &files;
    }
    MemoryMachine(const MemoryMachine&) = delete;
    MemoryMachine& operator=(const MemoryMachine&) = delete;

    MemoryFiles files;
    MemoryIntegration integration;  // the registry and the shell
    MemoryEnvironment environment{
        {L"USERPROFILE", Path(LR"(C:\Users\u)").native()},
        {L"APPDATA", Path(LR"(C:\Users\u\AppData\Roaming)").native()},
        {L"LOCALAPPDATA", Path(LR"(C:\Users\u\AppData\Local)").native()},
    };
    MemoryProcesses processes;
    ProgramAt program;
    host::Machine machine{files, integration, environment, integration, processes, program};
};

}  // namespace tessarine::test
