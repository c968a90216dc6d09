// What the Windows test programs share: throw-away user folders, starting the program under test
// with its own environment, and talking to it over a socket as a page would.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The folder that holds the test programs, Tessarine.exe and the test tools.
fs::path build_dir();
fs::path tessarine_exe();

// The prefix's Desktop as the shell names it (FOLDERID_Desktop), where the desktop shortcut of an
// install lands; empty when the shell names none.
fs::path shell_desktop();

// Removes the tree at `root` without entering a link (a junction or a symbolic link goes as the
// link alone), trying again every 100 ms while a file in it is still open or waits for its last
// handle to close, for at most `patience`. Gives whether the tree is gone. libstdc++'s remove_all
// spins without end on a folder that holds such a file under Wine.
bool remove_tree(const fs::path& root, std::chrono::milliseconds patience);

// A per-test folder with its own LOCALAPPDATA, APPDATA, USERPROFILE (with Desktop and Documents)
// and TEMP. Removed when the test ends (remove_tree, for up to ten seconds).
struct Sandbox {
    explicit Sandbox(std::string_view name);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    fs::path root, localappdata, appdata, home, temp;
    fs::path edge_log() const { return root / "edge.log"; }
    fs::path powershell_log() const { return root / "powershell.log"; }
    fs::path settings_file() const { return appdata / "Tessarine" / "settings.json"; }
    fs::path default_boards() const { return home / "Documents" / "Tessarine"; }

    // Variables for the program under test; a value of nothing unsets the variable.
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> environment() const;
};

using Environment = std::vector<std::pair<std::wstring, std::optional<std::wstring>>>;

class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();  // ends the process if it still runs

    // Starts `program` with the arguments (quoted by the Windows rules) and this process's
    // environment changed by `environment`, in `working_folder` (this process's when empty).
    static std::optional<Process> start(const fs::path& program, const std::vector<std::wstring>& arguments,
                                        const Environment& environment, const fs::path& working_folder = {});
    // The same with the whole command line as it is, program included, as a package manager gives it.
    static std::optional<Process> start_command_line(const fs::path& program, std::wstring command_line,
                                                     const Environment& environment,
                                                     const fs::path& working_folder = {});

    // The exit status, or nothing when it is still running after `timeout`.
    std::optional<std::uint32_t> wait(std::chrono::milliseconds timeout);
    bool running();
    void kill();
    std::uint32_t id() const { return id_; }

private:
    void* handle_ = nullptr;
    std::uint32_t id_ = 0;
};

// Runs a program as a debugger would, so that it sees every process that the program and the
// processes it starts start in turn, with their command lines as the system gave them. The
// processes run as they would otherwise; the watch ends when the last of them has ended.
class ProcessWatch {
public:
    ProcessWatch(const fs::path& program, const std::vector<std::wstring>& arguments,
                 const Environment& environment);
    ~ProcessWatch();  // stops watching, leaving the processes running
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // The program's process id once it started; nothing when it could not start in `timeout`.
    std::optional<std::uint32_t> started(std::chrono::milliseconds timeout);
    // The program's exit status, or nothing when it still runs after `timeout`.
    std::optional<std::uint32_t> wait(std::chrono::milliseconds timeout);
    // Waits until every watched process has ended and gives the command line of each process
    // started after the program, in their order; nothing when one still runs after `timeout`.
    std::optional<std::vector<std::wstring>> descendants(std::chrono::milliseconds timeout);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// When the file appeared, polled closely; nothing when it did not within the time.
std::optional<std::chrono::steady_clock::time_point> wait_until_exists(const fs::path& file,
                                                                       std::chrono::milliseconds timeout);

// Waits until the file holds a port number.
std::optional<std::uint16_t> wait_for_port_file(const fs::path& file, std::chrono::milliseconds timeout);

// Connects, sends the bytes in pieces with pauses between them, and reads until the server closes.
// Gives nothing when the connection failed.
std::optional<std::string> talk(std::uint16_t port, const std::vector<std::string>& pieces,
                                    std::chrono::milliseconds pause = 0ms,
                                    std::chrono::milliseconds read_timeout = 15s);
std::optional<std::string> talk(std::uint16_t port, std::string_view request);

// A page's session as the page's address names it: its port and its session key.
struct PageAddress {
    std::uint16_t port = 0;
    std::string key;
};
// Sends `request` as the page does, with the key in an X-Tessarine-Key header after its request
// line.
std::optional<std::string> talk(const PageAddress& page, std::string_view request);
// The page's address, "http://127.0.0.1:PORT/?key=KEY", read into its parts; nothing for any other
// text.
std::optional<PageAddress> parse_page_address(std::string_view address);

// Builds a request: method, target, optional body with its Content-Length.
std::string request(std::string_view method, std::string_view target, std::string_view body = {},
                    std::string_view extra_headers = {});

// The body after the blank line of a reply.
std::string reply_body(std::string_view reply);
// The status code of a reply, or 0.
int reply_status(std::string_view reply);

std::optional<std::string> read_file(const fs::path& file);
void write_file(const fs::path& file, std::string_view bytes);
// The lines of a text file, without their line feeds; none when it does not exist.
std::vector<std::string> read_lines(const fs::path& file);
// The names in a folder, sorted, as UTF-8; none when it cannot be listed.
std::set<std::string> names_in(const fs::path& folder);

// Whether `body` is exactly the install route's success with `launched` and everything made:
// {"ok":true,"launched":...}.
bool is_installed_body(std::string_view body, bool launched);
// The same, or that reply with "missing" naming what is not there: for two installs run at once,
// where one install's read-back may meet the other's uninstall entry or desktop shortcut and name
// it. What the read-back does is the subject of tests in prefixes of their own.
bool is_installed_body_beside_another(std::string_view body, bool launched);

// UTF-8 text as a JSON string literal, in the form a browser's serialiser writes it.
std::string json_string(std::string_view text);

// A setup session started with --setup-no-browser in a sandbox, ended when destroyed.
struct SetupSession {
    static std::optional<SetupSession> start(const Sandbox& sandbox, std::vector<std::wstring> extra_arguments = {},
                                             Environment extra_environment = {});
    Process process;
    std::uint16_t port = 0;

    std::optional<std::string> send(std::string_view request_bytes) const { return talk(port, request_bytes); }
    void close();
};

// UTF-8 <-> UTF-16 for tests.
std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace tessarine::test
