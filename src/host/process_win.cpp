#include "host/process.h"

#include <system_error>
#include <thread>
#include <utility>

#include "host/command_line.h"
#include "host/system.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

// Closes a kernel handle; an empty or invalid one is left alone.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

struct Pipe {
    ScopedHandle read;
    ScopedHandle write;
};

// A pipe whose `child_end` (read or write) may be inherited by a child and whose other end may not.
std::optional<Pipe> make_pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Pipe pipe;
    if (!CreatePipe(pipe.read.out(), pipe.write.out(), &inheritable, 0)) return std::nullopt;
    HANDLE parent_end = child_reads ? pipe.write.get() : pipe.read.get();
    SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

std::string read_all(HANDLE handle) {
    std::string bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    return bytes;
}

struct Started {
    ScopedHandle process;
    ScopedHandle thread;
    DWORD id = 0;
};

// CreateProcessW with the program's full path as the application name, so no search happens.
// `inherit` lists exactly the handles the child gets; empty means the standard handles are not
// redirected.
std::optional<Started> create_process(const std::filesystem::path& program, std::wstring command_line,
                                      DWORD flags, std::span<HANDLE> inherit,
                                      const STARTUPINFOW& base) {
    STARTUPINFOEXW info{};
    info.StartupInfo = base;
    info.StartupInfo.cb = sizeof info;
    std::vector<char> attributes;
    if (!inherit.empty()) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size) ||
            !UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       inherit.data(), inherit.size_bytes(), nullptr, nullptr)) {
            return std::nullopt;
        }
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION process{};
    BOOL ok = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                             inherit.empty() ? FALSE : TRUE, flags, nullptr, nullptr,
                             &info.StartupInfo, &process);
    if (info.lpAttributeList != nullptr) DeleteProcThreadAttributeList(info.lpAttributeList);
    if (!ok) return std::nullopt;
    return Started{ScopedHandle(process.hProcess), ScopedHandle(process.hThread), process.dwProcessId};
}

}  // namespace

ToolRun run_tool(const std::filesystem::path& program, std::span<const std::wstring> arguments,
                 ToolWindow window) {
    auto input = make_pipe(true);
    auto output = make_pipe(false);
    auto errors = make_pipe(false);
    if (!input || !output || !errors) return {};

    STARTUPINFOW base{};
    base.dwFlags = STARTF_USESTDHANDLES;
    base.hStdInput = input->read.get();
    base.hStdOutput = output->write.get();
    base.hStdError = errors->write.get();
    HANDLE inherit[] = {input->read.get(), output->write.get(), errors->write.get()};
    DWORD flags = window == ToolWindow::hidden ? CREATE_NO_WINDOW : 0;
    auto started = create_process(program, build_command_line(program.native(), arguments), flags,
                                  inherit, base);
    // The child holds its own copies now. Closing ours gives it an empty standard input and lets
    // the reads below end when it exits.
    input->read.reset();
    input->write.reset();
    output->write.reset();
    errors->write.reset();
    if (!started) return {};

    // Both streams are read at once, or a tool that fills one pipe while we wait on the other
    // would never finish. Without a thread for it, standard error is closed instead: the tool's
    // writes there then fail, and nobody reads them anyway.
    std::optional<std::thread> drain_errors;
    try {
        drain_errors.emplace([&errors] { read_all(errors->read.get()); });
    } catch (const std::system_error&) {
        errors->read.reset();
    }
    ToolRun run{true, read_all(output->read.get())};
    if (drain_errors) drain_errors->join();
    WaitForSingleObject(started->process.get(), INFINITE);
    return run;
}

bool start_cmd_detached(std::wstring_view command_text) {
    std::filesystem::path program = cmd_path();
    STARTUPINFOW base{};
    return create_process(program, build_cmd_command_line(program.native(), command_text), 0, {},
                          base)
        .has_value();
}

std::optional<std::uint32_t> start_program(const std::filesystem::path& program,
                                           std::span<const std::wstring> arguments) {
    STARTUPINFOW base{};
    auto started =
        create_process(program, build_command_line(program.native(), arguments), 0, {}, base);
    if (!started) return std::nullopt;
    return started->id;
}

std::filesystem::path powershell_path() {
    return system_directory() / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe";
}
std::filesystem::path reg_path() { return system_directory() / L"reg.exe"; }
std::filesystem::path cmd_path() { return system_directory() / L"cmd.exe"; }

std::optional<std::filesystem::path> search_program(std::wstring_view file_name) {
    std::vector<std::filesystem::path> folders{system_directory()};
    wchar_t windows[MAX_PATH + 1];
    UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH) folders.emplace_back(std::wstring(windows, n));
    if (auto path = environment_variable(L"PATH")) {
        std::wstring_view rest = *path;
        while (!rest.empty()) {
            std::size_t end = rest.find(L';');
            std::wstring_view folder = rest.substr(0, end);
            // A quoted entry is allowed in PATH; an empty one would mean the current folder.
            if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
                folder = folder.substr(1, folder.size() - 2);
            }
            if (!folder.empty() && std::filesystem::path(folder).is_absolute()) {
                folders.emplace_back(folder);
            }
            if (end == std::wstring_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    for (const auto& folder : folders) {
        std::error_code error;
        std::filesystem::path candidate = folder / file_name;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace tessarine::host
