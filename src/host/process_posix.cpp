// The native build starts no programs: every start fails as a missing program would, so that a
// course under test goes on as it does when a tool is not there, and its log says so.
#include "host/files.h"
#include "host/process.h"

namespace tessarine::host {
namespace {

std::unexpected<Error> not_started() {
    return std::unexpected(Error{"CreateProcessW", code::file_not_found});
}

}  // namespace

Result<ToolRun> run_tool(const Path&, std::span<const std::wstring>, ToolWindow) {
    return not_started();
}

Result<> start_cmd_detached(std::wstring_view, std::span<const EnvironmentVariable>) {
    return not_started();
}

Result<> start_program_copy(const Path&, std::wstring_view, std::span<const EnvironmentVariable>) {
    return not_started();
}

bool wait_for_inherited_process(const InheritedHandles&, std::chrono::milliseconds) {
    return false;
}

Result<> hand_on_own_file(const InheritedHandles&) { return not_started(); }

Result<std::uint32_t> start_program(const Path&, std::span<const std::wstring>) {
    return not_started();
}

}  // namespace tessarine::host
