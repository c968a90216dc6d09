// The machine the program runs on: the system's files, the user's registry, the process's
// environment, the shell, the processes and the running program, each through the host's calls.
// The entry point makes one and hands its machine to the course; nothing else makes one.
#pragma once

#include "host/machine.h"

namespace tessarine::host {

class SystemRegistry final : public Registry {
public:
    Result<RegistryValue> read(std::wstring_view key, std::wstring_view name) override;
    Result<> write(std::wstring_view key, std::wstring_view name,
                   const RegistryValue& value) override;
    Result<> delete_key(std::wstring_view key) override;
    Result<> list_values(std::wstring_view key,
                         const std::function<void(std::wstring_view name)>& each) override;
};

class SystemEnvironment final : public Environment {
public:
    std::optional<std::wstring> variable(std::wstring_view name) const override;
    Path temp_directory() const override;
    std::vector<Path> known_folders() const override;
    std::optional<Path> desktop_folder() const override;
};

class SystemShell final : public Shell {
public:
    Result<> open_address(std::string_view address) override;
    void announce_association_change() override;
    Result<ShortcutFacts> read_shortcut(const Path& file) override;
    Result<> write_shortcut(const Path& file, const ShortcutFacts& facts) override;
    Result<std::optional<std::wstring>> show_folder_dialog(std::wstring_view title,
                                                           void* owner) override;
};

class SystemProcesses final : public Processes {
public:
    Result<ToolRun> run_tool(const Path& program, std::span<const std::wstring> arguments,
                             ToolWindow window) override;
    Result<std::uint32_t> start_program(const Path& program,
                                        std::span<const std::wstring> arguments) override;
    Result<> start_cmd_detached(std::wstring_view command_text,
                                std::span<const EnvironmentVariable> environment) override;
};

// The running program, through the handle that it holds on its own file (host/system.h).
class RunningProgram final : public ProgramSource {
public:
    Result<Path> path() override;
    Result<bool> is(const Path& file) override;
    Result<std::string> bytes() override;
};

// The system's implementations, and the machine made of them.
class SystemMachine {
    SystemRegistry registry_;
    SystemEnvironment environment_;
    SystemShell shell_;
    SystemProcesses processes_;
    RunningProgram program_;

public:
    SystemMachine() = default;
    SystemMachine(const SystemMachine&) = delete;
    SystemMachine& operator=(const SystemMachine&) = delete;

    Machine machine{system_files(), registry_, environment_, shell_, processes_, program_};
};

}  // namespace tessarine::host
