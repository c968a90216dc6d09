#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "base/text.h"
#include "host/command_line.h"
#include "host/handles.h"
#include "host/process.h"
#include "host/system.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

struct Pipe {
    KernelHandle read;
    KernelHandle write;
};

// A pipe whose `child_end` (read or write) may be inherited by a child and whose other end may not.
Result<Pipe> make_pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Pipe pipe;
    if (!CreatePipe(pipe.read.out(), pipe.write.out(), &inheritable, 0)) {
        return std::unexpected(last_error("CreatePipe"));
    }
    HANDLE parent_end = child_reads ? pipe.write.get() : pipe.read.get();
    if (!SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) {
        return std::unexpected(last_error("SetHandleInformation"));
    }
    return pipe;
}

// Reads until the writer closes its end; a failed read ends it the same way.
std::string read_all(HANDLE handle) {
    std::string bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    return bytes;
}

struct Started {
    KernelHandle process;
    KernelHandle thread;
    DWORD id = 0;
};

struct ProcessOptions {
    DWORD flags = 0;
    // Exactly the handles the child gets; empty means the standard handles are not redirected.
    std::span<HANDLE> inherit{};
    const STARTUPINFOW* startup = nullptr;
    const std::wstring* environment = nullptr;  // a whole block, or the parent's own
    const Path* working_folder = nullptr;       // or the parent's own
};

// CreateProcessW with the program's full path as the application name, so no search happens.
Result<Started> create_process(const Path& program, std::wstring command_line,
                               const ProcessOptions& options) {
    STARTUPINFOEXW info{};
    if (options.startup != nullptr) info.StartupInfo = *options.startup;
    info.StartupInfo.cb = sizeof info;
    DWORD flags = options.flags;
    std::vector<char> attributes;
    AttributeList list;  // after its buffer, so that it is deleted before the buffer goes
    if (!options.inherit.empty()) {
        SIZE_T size = 0;
        // Asked for the size only, this call fails by design.
        (void)InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        auto* buffer = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        if (!InitializeProcThreadAttributeList(buffer, 1, 0, &size)) {
            return std::unexpected(last_error("InitializeProcThreadAttributeList"));
        }
        list = AttributeList(buffer);
        if (!UpdateProcThreadAttribute(list.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       options.inherit.data(), options.inherit.size_bytes(),
                                       nullptr, nullptr)) {
            return std::unexpected(last_error("UpdateProcThreadAttribute"));
        }
        info.lpAttributeList = list.get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    void* environment = nullptr;
    if (options.environment != nullptr) {
        environment = const_cast<wchar_t*>(options.environment->c_str());
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    PROCESS_INFORMATION process{};
    BOOL ok = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                             options.inherit.empty() ? FALSE : TRUE, flags, environment,
                             options.working_folder ? options.working_folder->c_str() : nullptr,
                             &info.StartupInfo, &process);
    if (!ok) return std::unexpected(last_error("CreateProcessW"));
    return Started{KernelHandle(process.hProcess), KernelHandle(process.hThread),
                   process.dwProcessId};
}

// The name of a "NAME=VALUE" entry. Entries for the drives' working folders ("=C:=C:\x") begin
// with their equals sign, which is part of the name.
std::wstring_view entry_name(std::wstring_view entry) {
    std::size_t equals = entry.find(L'=', 1);
    return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

// What cmd.exe gets of this process's variables: the Windows folder, which the network stack that
// ping uses needs. It finds ping in its working folder, the system folder, without PATH.
constexpr std::wstring_view kCmdInherits[] = {L"SystemRoot", L"windir"};

// Variable names compare as the system compares them: ordinally, without regard to case.
int compare_names(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE);
}
bool names_equal(std::wstring_view a, std::wstring_view b) {
    return compare_names(a, b) == CSTR_EQUAL;
}

}  // namespace

Result<ToolRun> run_tool(const Path& program, std::span<const std::wstring> arguments,
                         ToolWindow window) {
    Result<Pipe> input = make_pipe(true);
    if (!input) return std::unexpected(input.error());
    Result<Pipe> output = make_pipe(false);
    if (!output) return std::unexpected(output.error());
    Result<Pipe> errors = make_pipe(false);
    if (!errors) return std::unexpected(errors.error());

    STARTUPINFOW startup{};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input->read.get();
    startup.hStdOutput = output->write.get();
    startup.hStdError = errors->write.get();
    HANDLE inherit[] = {input->read.get(), output->write.get(), errors->write.get()};
    Result<Started> started =
        create_process(program, build_command_line(program.native(), arguments),
                       {.flags = window == ToolWindow::hidden ? DWORD{CREATE_NO_WINDOW} : 0,
                        .inherit = inherit,
                        .startup = &startup});
    // The child holds its own copies now. Closing ours gives it an empty standard input and lets
    // the reads below end when it exits.
    input->read.reset();
    input->write.reset();
    output->write.reset();
    errors->write.reset();
    if (!started) return std::unexpected(started.error());

    // Both streams are read at once, or a tool that fills one pipe while we wait on the other
    // would never finish. Without a thread for it, standard error is closed instead: the tool's
    // writes there then fail, and nobody reads them anyway.
    std::optional<std::thread> drain_errors;
    std::string error_text;
    try {
        drain_errors.emplace([&errors, &error_text] { error_text = read_all(errors->read.get()); });
    } catch (const std::system_error&) {
        errors->read.reset();
    }
    ToolRun run{.output = read_all(output->read.get())};
    if (drain_errors) drain_errors->join();
    run.errors = std::move(error_text);
    // Without its end or its exit status, the run says nothing of what the tool did.
    if (WaitForSingleObject(started->process.get(), INFINITE) != WAIT_OBJECT_0) {
        return std::unexpected(last_error("WaitForSingleObject"));
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(started->process.get(), &code)) {
        return std::unexpected(last_error("GetExitCodeProcess"));
    }
    run.exit_code = code;
    return run;
}

Result<> start_cmd_detached(std::wstring_view command_text,
                            std::span<const EnvironmentVariable> environment) {
    Path program = cmd_path();
    Path folder = system_directory();
    std::wstring block = environment_block_with(kCmdInherits, environment);
    Result<Started> started =
        create_process(program, build_cmd_command_line(program.native(), command_text),
                       {.environment = &block, .working_folder = &folder});
    if (!started) return std::unexpected(started.error());
    return {};
}

Result<> start_program_copy(const Path& copy, std::wstring_view option,
                            std::span<const EnvironmentVariable> environment) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // Read and delete sharing, which the system's own open of the image for the new process asks
    // for; nobody may write it from now on.
    FileHandle file(CreateFileW(copy.c_str(), GENERIC_READ | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, &inheritable, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) return std::unexpected(last_error("CreateFileW"));
    KernelHandle self;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), self.out(),
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
        return std::unexpected(last_error("DuplicateHandle"));
    }
    const std::wstring arguments[] = {
        std::wstring(option),
        wide_from_utf8(decimal_digits(reinterpret_cast<std::uintptr_t>(self.get()))),
        wide_from_utf8(decimal_digits(reinterpret_cast<std::uintptr_t>(file.get()))),
    };
    HANDLE inherit[] = {self.get(), file.get()};
    Path folder = system_directory();
    std::wstring block = environment_block_with(kCmdInherits, environment);
    Result<Started> started = create_process(copy, build_command_line(copy.native(), arguments),
                                             {.flags = CREATE_NO_WINDOW,
                                              .inherit = inherit,
                                              .environment = &block,
                                              .working_folder = &folder});
    if (!started) return std::unexpected(started.error());
    return {};
}

namespace {

HANDLE inherited(std::uint64_t value) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

}  // namespace

bool wait_for_inherited_process(const InheritedHandles& handles,
                                std::chrono::milliseconds timeout) {
    HANDLE process = inherited(handles.process);
    // Only a process's handle has a process id; any other value, or another kind of handle,
    // gives none.
    if (handles.process == 0 || GetProcessId(process) == 0) return false;
    return WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_FAILED;
}

Result<> hand_on_own_file(const InheritedHandles& handles) {
    HANDLE file = inherited(handles.file);
    if (handles.file == 0 || GetFileType(file) != FILE_TYPE_DISK) {
        return std::unexpected(Error{"GetFileType", ERROR_INVALID_HANDLE});
    }
    if (!SetHandleInformation(file, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return std::unexpected(last_error("SetHandleInformation"));
    }
    Path program = cmd_path();
    const std::wstring arguments[] = {L"/c", L"exit"};
    HANDLE inherit[] = {file};
    Path folder = system_directory();
    std::wstring block = environment_block_with(kCmdInherits, {});
    Result<Started> started =
        create_process(program, build_command_line(program.native(), arguments),
                       {.flags = CREATE_NO_WINDOW,
                        .inherit = inherit,
                        .environment = &block,
                        .working_folder = &folder});
    CloseHandle(file);
    if (!started) return std::unexpected(started.error());
    return {};
}

Result<std::uint32_t> start_program(const Path& program, std::span<const std::wstring> arguments) {
    Result<Started> started =
        create_process(program, build_command_line(program.native(), arguments), {});
    if (!started) return std::unexpected(started.error());
    return started->id;
}

std::wstring environment_block_with(std::span<const std::wstring_view> inherited,
                                    std::span<const EnvironmentVariable> extra) {
    std::vector<std::wstring> entries;
    if (EnvironmentStrings strings(GetEnvironmentStringsW()); strings) {
        for (const wchar_t* at = strings.get(); *at != L'\0';) {
            std::wstring_view entry(at);
            std::wstring_view name = entry_name(entry);
            bool wanted = std::ranges::any_of(
                inherited, [&](std::wstring_view kept) { return names_equal(name, kept); });
            bool replaced = std::ranges::any_of(extra, [&](const EnvironmentVariable& variable) {
                return names_equal(name, variable.name);
            });
            if (wanted && !replaced) entries.emplace_back(entry);
            at += entry.size() + 1;
        }
    }
    for (const EnvironmentVariable& variable : extra) {
        entries.push_back(variable.name + L"=" + variable.value);
    }
    std::ranges::stable_sort(entries, [](const std::wstring& a, const std::wstring& b) {
        return compare_names(entry_name(a), entry_name(b)) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) block.append(entry).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

}  // namespace tessarine::host
