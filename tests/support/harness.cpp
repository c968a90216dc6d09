#include "support/harness.h"

// clang-format off
#include <winsock2.h>  // Before windows.h, which would bring the older winsock.h otherwise.
#include <ws2tcpip.h>
#include <windows.h>
// The shell's known folders.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/text.h"
#include "host/command_line.h"

namespace tessarine::test {

std::wstring wide(std::string_view utf8) { return wide_from_utf8(utf8); }
std::string narrow(std::wstring_view text) { return utf8_from_wide(text); }

fs::path build_dir() {
    wchar_t path[32768];
    DWORD n = GetModuleFileNameW(nullptr, path, 32768);
    return fs::path(std::wstring(path, n)).parent_path();
}

fs::path tessarine_exe() { return build_dir() / "Tessarine.exe"; }

bool is_installed_body(std::string_view body, bool launched) {
    return body == std::string(R"({"ok":true,"launched":)") + (launched ? "true}" : "false}");
}

bool is_installed_body_beside_another(std::string_view body, bool launched) {
    const std::string head =
        std::string(R"({"ok":true,"launched":)") + (launched ? "true" : "false");
    if (!body.starts_with(head)) return false;
    body.remove_prefix(head.size());
    return body == "}" || (body.starts_with(R"(,"missing":")") && body.ends_with("\"}"));
}

fs::path shell_desktop() {
    PWSTR path = nullptr;
    fs::path desktop;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path))) desktop = path;
    CoTaskMemFree(path);
    return desktop;
}

Sandbox::Sandbox(std::string_view name) {
    wchar_t temp_path[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp_path);
    root = fs::path(temp_path) / "tessarine-tests" /
           (std::string(name) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64()));
    localappdata = root / "Local";
    appdata = root / "Roaming";
    home = root / "home";
    temp = root / "temp";
    for (const fs::path& folder :
         {localappdata, appdata, home / "Desktop", home / "Documents", temp}) {
        fs::create_directories(folder);
    }
}

namespace {

// One pass over the tree: every entry that can go now, each folder's entries before the folder.
void remove_entries(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring_view name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                remove_entries(path + L"\\" + found.cFileName, found.dwFileAttributes);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
    }
    if (folder) {
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

}  // namespace

bool remove_tree(const fs::path& root, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const DWORD attributes = GetFileAttributesW(root.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        }
        remove_entries(root.native(), attributes);
        if (GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

Sandbox::~Sandbox() {
    if (!remove_tree(root, 10s)) {
        std::fprintf(stderr, "the sandbox %ls stays: something in it is still in use\n",
                     root.c_str());
    }
}

Environment Sandbox::environment() const {
    return {
        {L"LOCALAPPDATA", localappdata.native()},
        {L"APPDATA", appdata.native()},
        {L"USERPROFILE", home.native()},
        {L"TEMP", temp.native()},
        {L"TMP", temp.native()},
        {L"TESSARINE_FAKE_EDGE_LOG", edge_log().native()},
        {L"TESSARINE_FAKE_PS_LOG", powershell_log().native()},
    };
}

namespace {

// This process's environment with the changes applied, as a block for CreateProcessW.
std::wstring environment_block(const Environment& changes) {
    std::map<std::wstring, std::wstring, std::less<>> variables;
    std::vector<std::wstring> order;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
        std::wstring_view text = entry;
        std::size_t equals = text.find(L'=', 1);  // entries like "=C:=C:\" start with '='
        if (equals == std::wstring_view::npos) continue;
        variables[std::wstring(text.substr(0, equals))] = std::wstring(text.substr(equals + 1));
    }
    FreeEnvironmentStringsW(strings);
    auto upper = [](std::wstring s) {
        for (auto& c : s) c = static_cast<wchar_t>(towupper(c));
        return s;
    };
    for (const auto& [name, value] : changes) {
        for (auto it = variables.begin(); it != variables.end();) {
            it = upper(it->first) == upper(name) ? variables.erase(it) : std::next(it);
        }
        if (value) variables[name] = *value;
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

void ensure_winsock() {
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

}  // namespace

Process::Process(Process&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(other.id_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        kill();
        handle_ = std::exchange(other.handle_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

Process::~Process() { kill(); }

std::optional<Process> Process::start(const fs::path& program,
                                      const std::vector<std::wstring>& arguments,
                                      const Environment& environment,
                                      const fs::path& working_folder) {
    return start_command_line(program, host::build_command_line(program.native(), arguments),
                              environment, working_folder);
}

std::optional<Process> Process::start_command_line(const fs::path& program,
                                                   std::wstring command_line,
                                                   const Environment& environment,
                                                   const fs::path& working_folder) {
    std::wstring block = environment_block(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Under Wine a process start now and then fails when many programs start at once (the tests
    // run side by side); a few more tries tell that apart from a program that cannot start.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                           CREATE_UNICODE_ENVIRONMENT, block.data(),
                           working_folder.empty() ? nullptr : working_folder.c_str(), &startup,
                           &info)) {
            break;
        }
        const DWORD error = GetLastError();
        if (attempt == 5) {
            std::fprintf(stderr, "CreateProcessW(%ls) failed: error %lu\n", program.c_str(),
                         static_cast<unsigned long>(error));
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    }
    CloseHandle(info.hThread);
    Process process;
    process.handle_ = info.hProcess;
    process.id_ = info.dwProcessId;
    return process;
}

namespace {

// The command line that the process's parameters in its PEB hold.
std::wstring command_line_of(HANDLE process) {
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    struct BasicInformation {
        LONG exit_status;
        void* peb;
        ULONG_PTR affinity;
        LONG priority;
        ULONG_PTR id;
        ULONG_PTR parent;
    } basic{};
    if (query == nullptr || query(process, 0, &basic, sizeof basic, nullptr) != 0) return L"?";
    auto read = [&](std::uintptr_t at, void* into, std::size_t size) {
        SIZE_T n = 0;
        return ReadProcessMemory(process, reinterpret_cast<void*>(at), into, size, &n) && n == size;
    };
    // x64: PEB.ProcessParameters at 0x20; RTL_USER_PROCESS_PARAMETERS.CommandLine at 0x70.
    std::uintptr_t parameters = 0;
    if (!read(reinterpret_cast<std::uintptr_t>(basic.peb) + 0x20, &parameters, sizeof parameters)) {
        return L"?";
    }
    struct {
        USHORT length;
        USHORT maximum;
        ULONG pad;
        std::uintptr_t buffer;
    } line{};
    if (!read(parameters + 0x70, &line, sizeof line)) return L"?";
    std::wstring text(line.length / sizeof(wchar_t), L'\0');
    if (!text.empty() && !read(line.buffer, text.data(), line.length)) return L"?";
    return text;
}

}  // namespace

struct ProcessWatch::State {
    std::mutex lock;
    std::condition_variable changed;
    std::optional<std::uint32_t> root;  // its id, once started
    bool failed = false;
    std::optional<std::uint32_t> root_exit;
    std::vector<std::wstring> started;  // after the root
    int running = 0;
    bool done = false;  // every process ended, or the watch stopped
    std::atomic<bool> stop{false};
    std::thread thread;
};

ProcessWatch::ProcessWatch(const fs::path& program, const std::vector<std::wstring>& arguments,
                           const Environment& environment)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    std::wstring command_line = host::build_command_line(program.native(), arguments);
    std::wstring block = environment_block(environment);
    // Debug events go to the thread that started the process: the whole watch is one thread's.
    state.thread = std::thread([&state, program, command_line, block]() mutable {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT | DEBUG_PROCESS, block.data(), nullptr,
                            &startup, &info)) {
            std::lock_guard guard(state.lock);
            state.failed = state.done = true;
            state.changed.notify_all();
            return;
        }
        DebugSetProcessKillOnExit(FALSE);
        CloseHandle(info.hThread);
        {
            std::lock_guard guard(state.lock);
            state.root = info.dwProcessId;
        }
        state.changed.notify_all();
        std::set<DWORD> watched;
        bool any = false;
        while (!state.stop && (!any || !watched.empty())) {
            DEBUG_EVENT event{};
            if (!WaitForDebugEvent(&event, 100)) continue;
            DWORD status = DBG_CONTINUE;
            switch (event.dwDebugEventCode) {
                case CREATE_PROCESS_DEBUG_EVENT: {
                    any = true;
                    watched.insert(event.dwProcessId);
                    if (event.u.CreateProcessInfo.hFile)
                        CloseHandle(event.u.CreateProcessInfo.hFile);
                    std::lock_guard guard(state.lock);
                    ++state.running;
                    if (event.dwProcessId != info.dwProcessId) {
                        state.started.push_back(
                            command_line_of(event.u.CreateProcessInfo.hProcess));
                    }
                    break;
                }
                case LOAD_DLL_DEBUG_EVENT:
                    if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                    break;
                case EXIT_PROCESS_DEBUG_EVENT: {
                    watched.erase(event.dwProcessId);
                    std::lock_guard guard(state.lock);
                    --state.running;
                    if (event.dwProcessId == info.dwProcessId) {
                        state.root_exit = event.u.ExitProcess.dwExitCode;
                    }
                    state.changed.notify_all();
                    break;
                }
                case EXCEPTION_DEBUG_EVENT:
                    // The loader's first breakpoint is the debugger's; every other exception is
                    // the program's own to handle.
                    if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                        status = DBG_EXCEPTION_NOT_HANDLED;
                    }
                    break;
                default:
                    break;
            }
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        }
        for (DWORD id : watched) DebugActiveProcessStop(id);
        CloseHandle(info.hProcess);
        std::lock_guard guard(state.lock);
        state.done = true;
        state.changed.notify_all();
    });
}

ProcessWatch::~ProcessWatch() {
    state_->stop = true;
    if (state_->thread.joinable()) state_->thread.join();
}

std::optional<std::uint32_t> ProcessWatch::started(std::chrono::milliseconds timeout) {
    std::unique_lock guard(state_->lock);
    state_->changed.wait_for(guard, timeout, [&] { return state_->root || state_->failed; });
    return state_->root;
}

std::optional<std::uint32_t> ProcessWatch::wait(std::chrono::milliseconds timeout) {
    std::unique_lock guard(state_->lock);
    state_->changed.wait_for(guard, timeout, [&] { return state_->root_exit || state_->done; });
    return state_->root_exit;
}

std::optional<std::vector<std::wstring>> ProcessWatch::descendants(
    std::chrono::milliseconds timeout) {
    std::unique_lock guard(state_->lock);
    if (!state_->changed.wait_for(guard, timeout, [&] { return state_->done; })) {
        return std::nullopt;
    }
    if (state_->failed) return std::nullopt;
    return state_->started;
}

std::optional<std::uint32_t> Process::wait(std::chrono::milliseconds timeout) {
    if (handle_ == nullptr) return std::nullopt;
    if (WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
}

bool Process::running() {
    return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

void Process::kill() {
    if (handle_ == nullptr) return;
    if (WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(handle_, 1);
        WaitForSingleObject(handle_, 5000);
    }
    CloseHandle(handle_);
    handle_ = nullptr;
}

std::optional<std::chrono::steady_clock::time_point> wait_until_exists(
    const fs::path& file, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    do {
        if (fs::exists(file)) return std::chrono::steady_clock::now();
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

std::optional<std::uint16_t> wait_for_port_file(const fs::path& file,
                                                std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (auto text = read_file(file); text && !text->empty()) {
            try {
                return static_cast<std::uint16_t>(std::stoul(*text));
            } catch (...) {
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

std::optional<std::string> talk(std::uint16_t port, const std::vector<std::string>& pieces,
                                std::chrono::milliseconds pause,
                                std::chrono::milliseconds read_timeout) {
    ensure_winsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && pause > 0ms) std::this_thread::sleep_for(pause);
        send(s, pieces[i].data(), static_cast<int>(pieces[i].size()), 0);
    }
    DWORD timeout = static_cast<DWORD>(read_timeout.count());
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string reply;
    char buffer[65536];
    for (;;) {
        int n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    closesocket(s);
    return reply;
}

std::optional<std::string> talk(std::uint16_t port, std::string_view request_bytes) {
    return talk(port, std::vector<std::string>{std::string(request_bytes)});
}

std::optional<std::string> talk(const PageAddress& page, std::string_view request) {
    const std::size_t line_end = request.find("\r\n");
    if (line_end == std::string_view::npos) return talk(page.port, request);
    std::string keyed(request.substr(0, line_end + 2));
    keyed += "X-Tessarine-Key: " + page.key + "\r\n";
    keyed += request.substr(line_end + 2);
    return talk(page.port, keyed);
}

std::optional<PageAddress> parse_page_address(std::string_view address) {
    constexpr std::string_view prefix = "http://127.0.0.1:";
    constexpr std::string_view key_part = "/?key=";
    if (!address.starts_with(prefix)) return std::nullopt;
    address.remove_prefix(prefix.size());
    const std::size_t key_at = address.find(key_part);
    if (key_at == std::string_view::npos) return std::nullopt;
    const std::string_view digits = address.substr(0, key_at);
    const std::string_view key = address.substr(key_at + key_part.size());
    if (digits.empty() || digits.size() > 5 ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }) ||
        key.empty() || !std::ranges::all_of(key, [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_';
        })) {
        return std::nullopt;
    }
    const unsigned long port = std::stoul(std::string(digits));
    if (port == 0 || port > 65535) return std::nullopt;
    return PageAddress{.port = static_cast<std::uint16_t>(port), .key = std::string(key)};
}

std::string request(std::string_view method, std::string_view target, std::string_view body,
                    std::string_view extra_headers) {
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    text += std::string(extra_headers);
    if (!body.empty() || method == "POST") {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
    }
    text += "\r\n";
    text += body;
    return text;
}

std::string reply_body(std::string_view reply) {
    std::size_t end = reply.find("\r\n\r\n");
    return end == std::string_view::npos ? std::string() : std::string(reply.substr(end + 4));
}

int reply_status(std::string_view reply) {
    if (reply.size() < 12 || !reply.starts_with("HTTP/1.1 ")) return 0;
    return std::atoi(std::string(reply.substr(9, 3)).c_str());
}

std::optional<std::string> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> read_lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::string text = read_file(file).value_or("");
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.insert(narrow(it->path().filename().native()));
    }
    return names;
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::optional<SetupSession> SetupSession::start(const Sandbox& sandbox,
                                                std::vector<std::wstring> extra_arguments,
                                                Environment extra_environment) {
    fs::path port_file = sandbox.root / "port.txt";
    std::error_code ignored;
    fs::remove(port_file, ignored);
    std::vector<std::wstring> arguments{L"--setup-no-browser", port_file.native()};
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    Environment environment = sandbox.environment();
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    auto process = Process::start(tessarine_exe(), arguments, environment);
    if (!process) return std::nullopt;
    auto port = wait_for_port_file(port_file, 20s);
    if (!port) return std::nullopt;
    return SetupSession{std::move(*process), *port};
}

void SetupSession::close() {
    talk(port, request("POST", "/api/setup/close?explicit=1"));
    process.wait(10s);
}

}  // namespace tessarine::test
