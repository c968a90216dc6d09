// Many heartbeats against one setup session: every request gets its reply, none is lost when a
// burst of clients connects at once, and the program holds no more memory or handles afterwards
// than before. The figures go to standard output.

// Winsock comes before windows.h, which would bring in the old winsock.h, and psapi.h after it.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <psapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace tessarine::test {
namespace {

constexpr std::string_view kFixedJson =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
    "close\r\n\r\n{}";
constexpr int kSequentialRequests = 10'000;
constexpr int kBurstSize = 200;
constexpr int kBursts = 10;
// Room for what the allocator and Wine keep around; a leak of a read buffer or a handle per
// request would be thousands of times over it.
constexpr std::size_t kMemorySlack = 2 << 20;
constexpr std::size_t kHandleSlack = 8;

void ensure_winsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    ASSERT_TRUE(started);
}

struct Usage {
    std::size_t private_bytes = 0;
    std::size_t working_set = 0;
    std::size_t handles = 0;
};

// The handles that the system holds for a process, counted in the system-wide handle table (what
// Windows calls SystemExtendedHandleInformation). Wine answers GetProcessHandleCount with 0.
std::optional<std::size_t> count_handles_in_system_table(DWORD process_id) {
    struct Entry {
        ULONG_PTR object;
        ULONG_PTR process_id;
        ULONG_PTR handle;
        ULONG granted_access;
        USHORT creator_back_trace_index;
        USHORT object_type_index;
        ULONG attributes;
        ULONG reserved;
    };
    struct Table {
        ULONG_PTR count;
        ULONG_PTR reserved;
        Entry entries[1];
    };
    constexpr ULONG kSystemExtendedHandleInformation = 64;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return std::nullopt;
    std::vector<ULONG_PTR> buffer(1 << 16);
    for (;;) {
        ULONG length = 0;
        LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                            static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), &length);
        if (status == kInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) return std::nullopt;
        break;
    }
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    std::size_t count = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i) {
        if (table->entries[i].process_id == process_id) ++count;
    }
    return count;
}

std::optional<Usage> usage_of(DWORD process_id) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, process_id);
    if (process == nullptr) return std::nullopt;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    DWORD handles = 0;
    bool ok = GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                   sizeof counters) &&
              GetProcessHandleCount(process, &handles);
    CloseHandle(process);
    if (!ok) return std::nullopt;
    Usage usage;
    // The commit charge is the process's private bytes; Wine leaves PrivateUsage at 0 but fills
    // PagefileUsage, which Windows sets to the same value.
    usage.private_bytes = std::max<std::size_t>(counters.PrivateUsage, counters.PagefileUsage);
    usage.working_set = counters.WorkingSetSize;
    usage.handles = handles;
    if (usage.handles == 0) {
        std::optional<std::size_t> counted = count_handles_in_system_table(process_id);
        if (!counted) return std::nullopt;
        usage.handles = *counted;
    }
    return usage;
}

void print_usage(const char* when, const Usage& usage) {
    std::printf("[load] %-6s private bytes %.2f MiB, working set %.2f MiB, handles %zu\n", when,
                usage.private_bytes / 1048576.0, usage.working_set / 1048576.0, usage.handles);
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One heartbeat over a fresh connection: the whole reply, or what arrived before a failure.
std::string heartbeat(std::uint16_t port, const std::string& request_bytes) {
    return talk(port, {request_bytes}, 0ms, 10s).value_or("<no connection>");
}

// Opens `count` connections without waiting for any, then sends the request on each as soon as
// it is connected, then reads every reply to its end. Gives the replies in connection order.
std::vector<std::string> burst(std::uint16_t port, int count, const std::string& request_bytes,
                               std::chrono::milliseconds limit) {
    struct Client {
        SOCKET socket = INVALID_SOCKET;
        bool sent = false;
        bool done = false;
        std::string reply;
    };
    std::vector<Client> clients(count);
    sockaddr_in address = loopback(port);
    for (Client& client : clients) {
        client.socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long non_blocking = 1;
        ioctlsocket(client.socket, FIONBIO, &non_blocking);
        if (connect(client.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            WSAGetLastError() != WSAEWOULDBLOCK) {
            client.done = true;
            client.reply = "<no connection>";
        }
    }
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::vector<WSAPOLLFD> waiting;
        std::vector<Client*> owners;
        for (Client& client : clients) {
            if (client.done) continue;
            waiting.push_back(
                {client.socket, static_cast<SHORT>(client.sent ? POLLRDNORM : POLLWRNORM), 0});
            owners.push_back(&client);
        }
        if (waiting.empty() || std::chrono::steady_clock::now() > until) break;
        if (WSAPoll(waiting.data(), static_cast<ULONG>(waiting.size()), 100) == SOCKET_ERROR) break;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Client& client = *owners[i];
            SHORT events = waiting[i].revents;
            if (events == 0) continue;
            if (!client.sent) {
                if (events & (POLLERR | POLLHUP)) {
                    client.done = true;
                    client.reply = "<connection failed>";
                } else if (events & POLLWRNORM) {
                    int n = send(client.socket, request_bytes.data(),
                                 static_cast<int>(request_bytes.size()), 0);
                    client.sent = true;
                    if (n != static_cast<int>(request_bytes.size())) {
                        client.done = true;
                        client.reply = "<send failed>";
                    }
                }
                continue;
            }
            char buffer[512];
            int n = recv(client.socket, buffer, sizeof buffer, 0);
            if (n > 0) {
                client.reply.append(buffer, n);
            } else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
                client.done = true;
            }
        }
    }
    std::vector<std::string> replies;
    for (Client& client : clients) {
        closesocket(client.socket);
        replies.push_back(client.done ? client.reply : client.reply + "<unfinished>");
    }
    return replies;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Load : public testing::Test {
protected:
    void SetUp() override {
        ensure_winsock();
        auto started = SetupSession::start(sandbox_);
        ASSERT_TRUE(started);
        session_.emplace(std::move(*started));
    }
    void TearDown() override {
        if (session_) session_->close();
    }

    // Usage once the first requests have set up whatever the program keeps for good.
    Usage settled_usage() {
        for (int i = 0; i < 200; ++i) heartbeat(session_->port, heartbeat_);
        burst(session_->port, kBurstSize, heartbeat_, 30s);
        std::optional<Usage> usage = usage_of(session_->process.id());
        EXPECT_TRUE(usage);
        return usage.value_or(Usage{});
    }

    void expect_flat(const Usage& before) {
        std::optional<Usage> after = usage_of(session_->process.id());
        ASSERT_TRUE(after);
        print_usage("before", before);
        print_usage("after", *after);
        EXPECT_LE(after->private_bytes, before.private_bytes + kMemorySlack);
        EXPECT_LE(after->working_set, before.working_set + kMemorySlack);
        EXPECT_LE(after->handles, before.handles + kHandleSlack);
    }

    const std::string heartbeat_ = request("GET", "/api/setup/heartbeat");
    Sandbox sandbox_{"load"};
    std::optional<SetupSession> session_;
};

TEST_F(Load, SequentialHeartbeatsAllAnsweredWithFlatUsage) {
    Usage before = settled_usage();
    int wrong = 0;
    std::string first_wrong;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSequentialRequests; ++i) {
        std::string reply = heartbeat(session_->port, heartbeat_);
        if (reply != kFixedJson && wrong++ == 0) first_wrong = reply;
    }
    double elapsed = seconds_since(start);
    std::printf("[load] %d sequential heartbeats in %.2f s: %.0f requests/s\n", kSequentialRequests,
                elapsed, kSequentialRequests / elapsed);
    EXPECT_EQ(wrong, 0) << "first wrong reply: " << first_wrong;
    expect_flat(before);
}

TEST_F(Load, BurstsOfConnectionsOpenedAtOnceAllAnswered) {
    Usage before = settled_usage();
    int wrong = 0;
    std::string first_wrong;
    auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < kBursts; ++b) {
        for (const std::string& reply : burst(session_->port, kBurstSize, heartbeat_, 30s)) {
            if (reply != kFixedJson && wrong++ == 0) first_wrong = reply;
        }
    }
    double elapsed = seconds_since(start);
    std::printf("[load] %d bursts of %d connections in %.2f s: %.0f requests/s\n", kBursts,
                kBurstSize, elapsed, kBursts * kBurstSize / elapsed);
    EXPECT_EQ(wrong, 0) << "first wrong reply: " << first_wrong;
    expect_flat(before);
}

}  // namespace
}  // namespace tessarine::test
