// The loopback server against clients that are not the product's page: other sites, oversized and
// trickling requests. Every web page the user visits can reach 127.0.0.1.

#include <gtest/gtest.h>
#include <winsock2.h>

#include <future>
#include <memory>
#include <thread>

#include "support/harness.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

constexpr std::string_view kForbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kHeartbeatReply =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

TEST(Hardening, CrossSiteInstallAndRebindingHostAreRefusedWithNothingDone) {
    Sandbox sandbox("hardening-install");
    auto session = SetupSession::start(sandbox);
    ASSERT_TRUE(session);
    const std::string port = std::to_string(session->port);
    const std::string body = R"({"installDir":"C:\\evil","boardsDir":"C:\\evil-boards","desktop":true})";
    // A cross-site form or fetch with a plain-text body needs no preflight; the browser says where
    // it comes from.
    EXPECT_EQ(session->send(request("POST", "/api/setup/install", body, "Origin: http://evil.example\r\n")),
              kForbidden);
    EXPECT_EQ(session->send(request("POST", "/api/setup/install", body, "Origin: null\r\n")), kForbidden);
    // A rebinding name makes the page same-origin with the port, but its Host header names it.
    EXPECT_EQ(session->send(request("POST", "/api/setup/install", body,
                                    "Host: rebind.example:" + port + "\r\nOrigin: http://rebind.example:" +
                                        port + "\r\n")),
              kForbidden);
    EXPECT_FALSE(fs::exists(R"(C:\evil)"));
    EXPECT_FALSE(fs::exists(R"(C:\evil-boards)"));
    EXPECT_FALSE(fs::exists(sandbox.powershell_log())) << "no script ran";
    session->close();
}

TEST(Hardening, CrossSiteUninstallRunIsRefusedWithNothingDone) {
    Sandbox sandbox("hardening-uninstall");
    const fs::path program = sandbox.root / "app" / "Tessarine.exe";
    const std::vector<fs::path> boards = lay_out_default_boards(sandbox);
    const std::vector<fs::path> traces = lay_out_product_traces(sandbox);
    auto page = start_uninstall_page(program, sandbox);
    ASSERT_TRUE(page);
    Process* process = &page->process;
    const std::optional<PageAddress> port = page->port;  // with the key: refused all the same

    const std::string wipe = R"({"wipeDocs":true})";
    EXPECT_EQ(talk(*port, request("POST", "/api/uninstall/run", wipe, "Origin: https://evil.example\r\n")),
              kForbidden);
    EXPECT_EQ(talk(*port, request("POST", "/api/uninstall/run", wipe, "Host: evil.example\r\n")), kForbidden);
    EXPECT_EQ(talk(*port, request("POST", "/api/uninstall/close", "", "Origin: http://evil.example\r\n")),
              kForbidden);
    EXPECT_TRUE(process->running()) << "a refused close does not end the session";
    EXPECT_EQ(missing(boards), std::vector<std::string>{});
    EXPECT_EQ(missing(traces), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(sandbox.powershell_log())) << "no other instance was stopped";

    talk(*port, request("POST", "/api/uninstall/close"));
    EXPECT_EQ(process->wait(10s), 0u);
    EXPECT_TRUE(fs::exists(program)) << "no uninstall, so no self-removal";
}

// The status line of what the session answers to a request with a head of exactly `head_bytes`
// bytes before the blank line, or to a POST that declares and sends `body_bytes` bytes.
// The page's key is one of the head's lines.
std::string status_for_head(const PageAddress& port, std::size_t head_bytes) {
    std::string head = "GET /nothing HTTP/1.1\r\nX-Tessarine-Key: " + port.key + "\r\nX-Fill: ";
    head.append(head_bytes - head.size(), 'a');
    std::string reply = talk(port.port, head + "\r\n\r\n").value_or("");
    return reply.substr(0, reply.find("\r\n"));
}
std::string status_for_body(const PageAddress& port, std::size_t body_bytes) {
    std::string reply = talk(port.port, "POST /nothing HTTP/1.1\r\nX-Tessarine-Key: " + port.key +
                                            "\r\nContent-Length: " + std::to_string(body_bytes) +
                                            "\r\n\r\n" + std::string(body_bytes, 'b'))
                            .value_or("");
    return reply.substr(0, reply.find("\r\n"));
}

TEST(Hardening, BothSessionsTakeRequestsUpTo64KiBOfHeadAnd1MiBOfBody) {
    Sandbox sandbox("hardening-bounds");
    auto setup = SetupSession::start(sandbox);
    ASSERT_TRUE(setup);
    auto uninstall = start_uninstall_page(sandbox.root / "app" / "Tessarine.exe", sandbox);
    ASSERT_TRUE(uninstall);
    const std::optional<PageAddress> uninstall_port = uninstall->port;

    // The session for a port file needs no key.
    for (const PageAddress& port : {PageAddress{.port = setup->port, .key = ""}, *uninstall_port}) {
        SCOPED_TRACE(port.port == setup->port ? "setup session" : "uninstall session");
        EXPECT_EQ(status_for_head(port, 64 * 1024), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(status_for_head(port, 64 * 1024 + 1), "HTTP/1.1 413 Content Too Large");
        EXPECT_EQ(status_for_body(port, 1024 * 1024), "HTTP/1.1 404 Not Found");
        EXPECT_EQ(status_for_body(port, 1024 * 1024 + 1), "HTTP/1.1 413 Content Too Large");
    }
    talk(*uninstall_port, request("POST", "/api/uninstall/close?explicit=1"));
    EXPECT_EQ(uninstall->process.wait(20s), 0u);
    setup->close();
}

TEST(Hardening, OversizedAndTricklingClientsDoNotHoldUpTheHeartbeat) {
    Sandbox sandbox("hardening-slow");
    auto session = SetupSession::start(sandbox);
    ASSERT_TRUE(session);

    // A body declared far larger than any page sends is refused before it is read.
    std::string huge_head = "POST /api/setup/scan HTTP/1.1\r\nContent-Length: 104857600\r\n\r\n";
    auto refused = talk(session->port, std::vector<std::string>{huge_head, std::string(256 * 1024, 'x')});
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\n")) << *refused;
    // So is a head that never ends.
    auto endless = talk(session->port, std::vector<std::string>{"GET / HTTP/1.1\r\nX: " + std::string(70000, 'a')});
    ASSERT_TRUE(endless);
    EXPECT_TRUE(endless->starts_with("HTTP/1.1 413 ")) << endless->substr(0, 40);

    // A client that sends a byte every two seconds never goes quiet for five, but the whole
    // request has ten seconds, and then what arrived is the request; a heartbeat sent meanwhile is
    // answered at once.
    auto start = std::chrono::steady_clock::now();
    auto trickle = std::async(std::launch::async, [&] {
        std::vector<std::string> bytes;
        for (char c : std::string_view("GET /ap")) bytes.emplace_back(1, c);
        return talk(session->port, bytes, 2s, 30s);
    });
    std::this_thread::sleep_for(500ms);
    auto heartbeat = session->send(request("GET", "/api/setup/heartbeat"));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(heartbeat, kHeartbeatReply);
    EXPECT_LT(waited, 2500ms) << "the trickling request holds nothing up";
    std::optional<std::string> trickled = trickle.get();
    const auto cut = std::chrono::steady_clock::now() - start;
    EXPECT_NE(reply_status(trickled.value_or("")), 0) << "answered as it stood at the deadline";
    EXPECT_GE(cut, 9s);
    EXPECT_LT(cut, 14s);
    session->close();
}

// A client connection held open, sending nothing.
class SilentClient {
public:
    explicit SilentClient(std::uint16_t port) : socket_(open_socket()) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = socket_ != INVALID_SOCKET &&
                     connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SilentClient() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    SilentClient(const SilentClient&) = delete;
    SilentClient& operator=(const SilentClient&) = delete;
    bool connected() const { return connected_; }

private:
    static SOCKET open_socket() {
        static const bool started = [] {
            WSADATA data;
            return WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }();
        return started ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
    }

    SOCKET socket_;
    bool connected_ = false;
};

// Eight silent connections and one trickling a byte every two seconds, opened before the page's
// heartbeat, hold it up in neither session: it is answered within two seconds, again and again.
TEST(Hardening, SilentAndTricklingConnectionsLeaveThePageAnsweredAtOnce) {
    Sandbox sandbox("hardening-silent");
    auto setup = SetupSession::start(sandbox);
    ASSERT_TRUE(setup);
    auto uninstall = start_uninstall_page(sandbox.root / "app" / "Tessarine.exe", sandbox);
    ASSERT_TRUE(uninstall);
    const PageAddress uninstall_page = uninstall->port;

    struct Case {
        const char* name;
        PageAddress page;
        std::string heartbeat;
    };
    const Case cases[] = {
        {"setup session", {.port = setup->port, .key = ""}, "/api/setup/heartbeat"},
        {"uninstall session", uninstall_page, "/api/uninstall/heartbeat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<SilentClient>> silent;
        for (int i = 0; i < 8; ++i) {
            silent.push_back(std::make_unique<SilentClient>(c.page.port));
            ASSERT_TRUE(silent.back()->connected());
        }
        auto trickle = std::async(std::launch::async, [&] {
            std::vector<std::string> bytes;
            for (char b : std::string_view("GET /api/x")) bytes.emplace_back(1, b);
            return talk(c.page.port, bytes, 2s, 20s);
        });
        std::this_thread::sleep_for(500ms);
        for (int round = 0; round < 3; ++round) {
            const auto sent = std::chrono::steady_clock::now();
            EXPECT_EQ(talk(c.page, request("GET", c.heartbeat)), kHeartbeatReply);
            const auto waited = std::chrono::steady_clock::now() - sent;
            EXPECT_LT(waited, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(waited);
            std::this_thread::sleep_for(1s);
        }
        trickle.wait();
    }
    talk(uninstall_page, request("POST", "/api/uninstall/close?explicit=1"));
    EXPECT_EQ(uninstall->process.wait(20s), 0u);
    setup->close();
}

}  // namespace
}  // namespace tessarine::test
