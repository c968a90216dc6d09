// server_bench: what the loopback server costs the page, measured under Wine against baselines
// taken in the same run.
//
// 1. Heartbeat round trip: 2,000 sequential heartbeats, each over a fresh connection (connect,
//    send, read until the server closes), against the setup session of the real Tessarine.exe and
//    against a minimal Winsock server on a thread of this program (accept, read until the blank
//    line, write the fixed reply, close); also against that same loop as a program of its own,
//    baseline_server.exe, to show what serving from another process adds; and against the same
//    session while 16 other connections are open to it and silent (opened before each block,
//    closed after it), which its loop must not wait for. They take turns in blocks of 100. The
//    goal is a p50 of at most 1.5 times the in-program baseline's.
// 2. Start-up: from starting the process to its port file holding the port, for Tessarine.exe
//    --setup-no-browser and for baseline_server.exe, which only binds and writes its port file.
//    Medians over alternating starts; the goal is a ratio of at most 1.5. The baseline is timed
//    once more loading user32.dll first, which Tessarine.exe imports: under Wine that load is
//    most of the difference.
//
// Run through the build's Wine wrapper: cmake --build BUILD --target run_server_bench. Prints one
// line per figure; exits with 2 when a measurement could not be taken.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baseline_server.h"
#include "host/windows.h"
#include "measure.h"
#include "support/harness.h"

namespace tessarine::test {
namespace {

using bench::Clock;
using bench::milliseconds;
using bench::percentile;

constexpr int kRoundTrips = 2000;
constexpr int kBlock = 100;
constexpr int kWarmUp = 100;
constexpr int kStarts = 15;
constexpr double kGoal = 1.5;

bool fail(const std::string& why) {
    std::fprintf(stderr, "server_bench: %s\n", why.c_str());
    return false;
}

// One heartbeat over a fresh connection, timed from before the connect to the server's close.
// Gives nothing when the reply was not the fixed JSON reply.
std::optional<double> round_trip(std::uint16_t port, const std::string& request_bytes) {
    auto start = Clock::now();
    std::optional<std::string> reply = talk(port, request_bytes);
    double elapsed = milliseconds(Clock::now() - start);
    if (reply != bench::kBaselineReply) return std::nullopt;
    return elapsed;
}

constexpr int kSilentConnections = 16;

struct Target {
    const char* name;
    std::uint16_t port;
    std::vector<double> times;
    int silent = 0;  // connections held open and silent during its blocks
};

// Connections to `port` that send nothing, closed when it goes.
class SilentConnections {
public:
    SilentConnections(std::uint16_t port, int count) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            if (s == INVALID_SOCKET) continue;
            if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                sockets_.push_back(s);
            } else {
                closesocket(s);
            }
        }
    }
    ~SilentConnections() {
        for (SOCKET s : sockets_) closesocket(s);
    }
    SilentConnections(const SilentConnections&) = delete;
    SilentConnections& operator=(const SilentConnections&) = delete;
    std::size_t open() const { return sockets_.size(); }

private:
    std::vector<SOCKET> sockets_;
};

bool measure_round_trips() {
    Sandbox sandbox("server-bench");
    auto session = SetupSession::start(sandbox);
    if (!session) return fail("Tessarine.exe did not start a session");

    auto in_program = bench::bind_baseline_listener();
    if (!in_program) return fail("the in-program baseline could not bind");
    std::atomic<bool> stop{false};
    std::thread server([&] { bench::serve_baseline(in_program->socket, stop); });

    fs::path port_file = sandbox.root / "baseline-port.txt";
    auto own_process = Process::start(build_dir() / "baseline_server.exe", {port_file.native()},
                                      sandbox.environment());
    std::optional<std::uint16_t> own_port =
        own_process ? wait_for_port_file(port_file, 20s) : std::nullopt;

    std::vector<Target> targets{{"Tessarine.exe", session->port, {}},
                                {"baseline in this program", in_program->port, {}},
                                {"Tessarine.exe, 16 silent open", session->port, {},
                                 kSilentConnections}};
    if (own_port) targets.push_back({"baseline_server.exe", *own_port, {}});

    const std::string heartbeat = request("GET", "/api/setup/heartbeat");
    bool ok = true;
    for (Target& target : targets) {
        for (int i = 0; i < kWarmUp && ok; ++i) ok = round_trip(target.port, heartbeat).has_value();
    }
    for (int done = 0; done < kRoundTrips && ok; done += kBlock) {
        for (Target& target : targets) {
            std::optional<SilentConnections> silent;
            if (target.silent > 0) {
                silent.emplace(target.port, target.silent);
                if (silent->open() != static_cast<std::size_t>(target.silent)) {
                    ok = fail("the silent connections could not all be opened");
                }
            }
            for (int i = 0; i < kBlock && ok; ++i) {
                std::optional<double> t = round_trip(target.port, heartbeat);
                ok = t.has_value();
                if (ok) target.times.push_back(*t);
            }
        }
    }

    stop.store(true);
    round_trip(in_program->port, heartbeat);  // wakes the accept
    server.join();
    closesocket(in_program->socket);
    session->close();
    if (!ok) return fail("a heartbeat did not get the fixed JSON reply");
    if (!own_port) fail("baseline_server.exe did not start; going on without it");

    std::printf("round trip: %d sequential heartbeats over fresh connections, each server\n",
                kRoundTrips);
    for (const Target& target : targets) {
        std::printf("round trip: %-26s p50 %.3f ms  p99 %.3f ms\n", target.name,
                    percentile(target.times, 0.5), percentile(target.times, 0.99));
    }
    double p50 = percentile(targets[0].times, 0.5);
    double p99 = percentile(targets[0].times, 0.99);
    double base50 = percentile(targets[1].times, 0.5);
    double base99 = percentile(targets[1].times, 0.99);
    std::printf(
        "round trip: ratio Tessarine.exe / in-program baseline: p50 %.2fx (goal <= %.1fx: "
        "%s), p99 %.2fx\n",
        p50 / base50, kGoal, p50 / base50 <= kGoal ? "met" : "missed", p99 / base99);
    const double silent50 = percentile(targets[2].times, 0.5);
    const double silent99 = percentile(targets[2].times, 0.99);
    std::printf(
        "round trip: ratio Tessarine.exe with %d silent connections open / in-program baseline: "
        "p50 %.2fx (goal <= %.1fx: %s), p99 %.2fx\n",
        kSilentConnections, silent50 / base50, kGoal, silent50 / base50 <= kGoal ? "met" : "missed",
        silent99 / base99);
    if (targets.size() > 3) {
        std::printf("round trip: ratio Tessarine.exe / baseline_server.exe: p50 %.2fx, p99 %.2fx\n",
                    p50 / percentile(targets[3].times, 0.5),
                    p99 / percentile(targets[3].times, 0.99));
    }
    return true;
}

// Starts the program and gives the milliseconds until its port file holds a port, polling every
// millisecond or so; then `finish` ends the program.
std::optional<double> time_start(const fs::path& program,
                                 const std::vector<std::wstring>& arguments, const Sandbox& sandbox,
                                 const fs::path& port_file,
                                 const std::function<void(Process&, std::uint16_t)>& finish) {
    std::error_code ignored;
    fs::remove(port_file, ignored);
    auto start = Clock::now();
    auto process = Process::start(program, arguments, sandbox.environment());
    if (!process) return std::nullopt;
    while (Clock::now() - start < 20s) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(port_file.c_str(), GetFileExInfoStandard, &data) &&
            data.nFileSizeLow > 0) {
            std::optional<std::string> text = read_file(port_file);
            if (text && !text->empty() && std::all_of(text->begin(), text->end(), [](char c) {
                    return c >= '0' && c <= '9';
                })) {
                double elapsed = milliseconds(Clock::now() - start);
                finish(*process, static_cast<std::uint16_t>(std::stoul(*text)));
                return elapsed;
            }
        }
        Sleep(1);
    }
    return std::nullopt;
}

bool measure_start_up() {
    Sandbox sandbox("server-bench-start");
    fs::path port_file = sandbox.root / "port.txt";
    auto close_session = [](Process& process, std::uint16_t port) {
        talk(port, request("POST", "/api/setup/close?explicit=1"));
        process.wait(10s);
    };
    auto end_baseline = [](Process& process, std::uint16_t) { process.kill(); };

    const fs::path baseline_exe = build_dir() / "baseline_server.exe";
    std::vector<double> tessarine, baseline, with_user32;
    // One start of each first, unmeasured: the first start of a program loads it from disk.
    for (int i = -1; i < kStarts; ++i) {
        auto t = time_start(tessarine_exe(), {L"--setup-no-browser", port_file.native()}, sandbox,
                            port_file, close_session);
        auto b = time_start(baseline_exe, {port_file.native()}, sandbox, port_file, end_baseline);
        auto u = time_start(baseline_exe, {L"--load-user32", port_file.native()}, sandbox,
                            port_file, end_baseline);
        if (!t || !b || !u) return fail("a program did not write its port file within 20 s");
        if (i < 0) continue;
        tessarine.push_back(*t);
        baseline.push_back(*b);
        with_user32.push_back(*u);
    }
    auto line = [](const char* name, const std::vector<double>& times) {
        std::printf("start-up: %-34s median %.1f ms  min %.1f ms\n", name, percentile(times, 0.5),
                    *std::min_element(times.begin(), times.end()));
    };
    std::printf("start-up: process start to port file, median of %d starts each\n", kStarts);
    line("Tessarine.exe", tessarine);
    line("baseline_server.exe", baseline);
    line("baseline_server.exe --load-user32", with_user32);
    double ratio = percentile(tessarine, 0.5) / percentile(baseline, 0.5);
    std::printf("start-up: ratio Tessarine.exe / baseline_server.exe = %.2fx (goal <= %.1fx: %s)\n",
                ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    std::printf("start-up: ratio Tessarine.exe / baseline_server.exe --load-user32 = %.2fx\n",
                percentile(tessarine, 0.5) / percentile(with_user32, 0.5));
    return true;
}

}  // namespace
}  // namespace tessarine::test

int wmain() {
    using namespace tessarine::test;
    bool ok = measure_round_trips();
    ok = measure_start_up() && ok;
    std::fflush(stdout);
    return ok ? 0 : 2;
}
