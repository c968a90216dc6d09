// The least a loopback server for the page's heartbeats can do, over plain Winsock: accept, read
// until the blank line after the head, write the fixed JSON reply, close. server_bench measures
// Tessarine.exe against it; baseline_server.exe is the same loop as a program of its own.
#pragma once

// Winsock comes before windows.h, which would bring in the old winsock.h.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine::bench {

inline constexpr std::string_view kBaselineReply =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
    "close\r\n\r\n{}";

struct BaselineListener {
    SOCKET socket = INVALID_SOCKET;
    std::uint16_t port = 0;
};

// A blocking listener on 127.0.0.1 with a port that the system picked.
inline std::optional<BaselineListener> bind_baseline_listener() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return std::nullopt;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in bound{};
    int length = sizeof bound;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        closesocket(s);
        return std::nullopt;
    }
    return BaselineListener{s, ntohs(bound.sin_port)};
}

// Serves one connection after another until `stop` is set (and one more connection arrives to
// wake the accept).
inline void serve_baseline(SOCKET listener, const std::atomic<bool>& stop) {
    while (!stop.load()) {
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        std::string held;
        char buffer[4096];
        while (held.find("\r\n\r\n") == std::string::npos) {
            int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            held.append(buffer, static_cast<std::size_t>(n));
        }
        send(client, kBaselineReply.data(), static_cast<int>(kBaselineReply.size()), 0);
        closesocket(client);
    }
}

}  // namespace tessarine::bench
