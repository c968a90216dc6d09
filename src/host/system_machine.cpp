#include "host/system_machine.h"

#include "host/known_folders.h"
#include "host/registry.h"
#include "host/shell.h"
#include "host/system.h"

namespace tessarine::host {

Result<RegistryValue> SystemRegistry::read(std::wstring_view key, std::wstring_view name) {
    return read_user_registry_value(key, name);
}

Result<> SystemRegistry::write(std::wstring_view key, std::wstring_view name,
                               const RegistryValue& value) {
    return write_user_registry_value(key, name, value);
}

Result<> SystemRegistry::delete_key(std::wstring_view key) { return delete_user_registry_key(key); }

Result<> SystemRegistry::list_values(std::wstring_view key,
                                     const std::function<void(std::wstring_view)>& each) {
    return list_user_registry_values(key, each);
}

std::optional<std::wstring> SystemEnvironment::variable(std::wstring_view name) const {
    return environment_variable(name);
}

Path SystemEnvironment::temp_directory() const { return host::temp_directory(); }

std::vector<Path> SystemEnvironment::known_folders() const { return host::known_folders(); }

std::optional<Path> SystemEnvironment::desktop_folder() const { return host::desktop_folder(); }

Result<> SystemShell::open_address(std::string_view address) {
    return open_in_default_browser(address);
}

void SystemShell::announce_association_change() { host::announce_association_change(); }

Result<ShortcutFacts> SystemShell::read_shortcut(const Path& file) {
    return host::read_shortcut(file.native());
}

Result<> SystemShell::write_shortcut(const Path& file, const ShortcutFacts& facts) {
    return host::write_shortcut(file.native(), facts);
}

Result<std::optional<std::wstring>> SystemShell::show_folder_dialog(std::wstring_view title,
                                                                    void* owner) {
    return host::show_folder_dialog(title, owner);
}

Result<ToolRun> SystemProcesses::run_tool(const Path& program,
                                          std::span<const std::wstring> arguments,
                                          ToolWindow window) {
    return host::run_tool(program, arguments, window);
}

Result<std::uint32_t> SystemProcesses::start_program(const Path& program,
                                                     std::span<const std::wstring> arguments) {
    return host::start_program(program, arguments);
}

Result<> SystemProcesses::start_cmd_detached(std::wstring_view command_text,
                                             std::span<const EnvironmentVariable> environment) {
    return host::start_cmd_detached(command_text, environment);
}

Result<Path> RunningProgram::path() { return running_program_path(); }

Result<bool> RunningProgram::is(const Path& file) { return is_running_program(file); }

Result<std::string> RunningProgram::bytes() { return running_program_bytes(); }

}  // namespace tessarine::host
