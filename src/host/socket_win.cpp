#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "host/handles.h"
#include "host/socket.h"
#include "host/windows.h"

namespace tessarine::host {
namespace {

constexpr int kBacklog = 128;
// The most that one read takes from a connection: the loop turns to the others in between.
constexpr std::size_t kReadRound = 64 * 1024;
// How long a reply may wait for its client to read it.
constexpr DWORD kSendTimeoutMs = 5000;

class SocketConnection final : public Connection {
public:
    // An accepted socket inherits the listener's non-blocking mode, which its reads keep.
    explicit SocketConnection(Socket socket) : owned_(std::move(socket)), socket_(owned_.get()) {}

    SOCKET socket() const { return socket_; }

    Read read_available(std::string& into) override {
        char piece[kReadPieceBytes];
        for (std::size_t taken = 0; taken < kReadRound;) {
            int n = recv(socket_, piece, sizeof piece, 0);
            if (n == 0) return Read::closed;
            if (n == SOCKET_ERROR) {
                return WSAGetLastError() == WSAEWOULDBLOCK ? Read::open : Read::closed;
            }
            into.append(piece, static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
        }
        return Read::open;
    }

    void write(std::string_view bytes) override {
        while (!bytes.empty()) {
            int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 30));
            int n = send(socket_, bytes.data(), chunk, 0);
            // A reply that fits the socket's buffer goes at once; the rest waits for the client.
            if (n == SOCKET_ERROR && !blocking_ && WSAGetLastError() == WSAEWOULDBLOCK) {
                make_blocking();
                continue;
            }
            if (n == SOCKET_ERROR || n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void drain_unread() override {
        make_blocking();
        // A connection that cannot be half-closed is closed whole when it goes.
        (void)shutdown(socket_, SD_SEND);
        char scratch[4096];
        DWORD timeout = 100;
        // The drain is bounded by its own clock whether or not the time-out took.
        (void)setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                         sizeof timeout);
        auto until = Clock::now() + std::chrono::milliseconds(500);
        for (std::size_t total = 0; total < (std::size_t{4} << 20) && Clock::now() < until;) {
            int n = recv(socket_, scratch, sizeof scratch, 0);
            if (n <= 0) return;
            total += static_cast<std::size_t>(n);
        }
    }

private:
    // The reply is written whole: once the client's buffer is full the socket waits for it, a
    // bounded time for each send. Should the switch fail, sends that would wait fail, and the
    // reply is cut.
    void make_blocking() {
        if (blocking_) return;
        blocking_ = true;
        u_long off = 0;
        (void)ioctlsocket(socket_, FIONBIO, &off);
        (void)setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO,
                         reinterpret_cast<const char*>(&kSendTimeoutMs), sizeof kSendTimeoutMs);
    }

    Socket owned_;
    SOCKET socket_;
    bool blocking_ = false;
};

class LoopbackListener final : public Listener {
public:
    LoopbackListener(Socket socket, std::uint16_t port)
        : owned_(std::move(socket)), socket_(owned_.get()), port_(port) {}

    std::uint16_t port() const override { return port_; }

    Ready wait(std::span<Connection* const> open, bool listening,
               std::chrono::milliseconds wait) override {
        // Waiting on the sockets instead of sleeping answers a request the moment it arrives.
        // Winsock's fd_set holds FD_SETSIZE sockets, more than the loop keeps open.
        fd_set readable;
        FD_ZERO(&readable);
        if (listening) FD_SET(socket_, &readable);
        for (Connection* connection : open) {
            FD_SET(static_cast<SocketConnection*>(connection)->socket(), &readable);
        }
        timeval timeout{static_cast<long>(wait.count() / 1000),
                        static_cast<long>(wait.count() % 1000 * 1000)};
        int ready = select(0, &readable, nullptr, nullptr, &timeout);
        if (ready == SOCKET_ERROR) return {.failed = true, .incoming = false, .readable = {}};
        Ready seen{};
        if (ready == 0) return seen;
        seen.incoming = listening && FD_ISSET(socket_, &readable) != 0;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (FD_ISSET(static_cast<SocketConnection*>(open[i])->socket(), &readable)) {
                seen.readable.push_back(i);
            }
        }
        return seen;
    }

    Accepted accept() override {
        Socket client(::accept(socket_, nullptr, nullptr));
        if (!client) {
            int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK || error == WSAECONNRESET) return {};
            return {.connection = nullptr, .failed = true};
        }
        return {.connection = std::make_unique<SocketConnection>(std::move(client))};
    }

private:
    Socket owned_;
    SOCKET socket_;
    std::uint16_t port_;
};

int start_winsock() {
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return started;
}

std::unexpected<Error> socket_failure(std::string_view operation) {
    return std::unexpected(Error{operation, static_cast<std::uint32_t>(WSAGetLastError())});
}

}  // namespace

Result<std::string> send_loopback_request(std::uint16_t port, std::string_view request) {
    if (int started = start_winsock(); started != 0) {
        return std::unexpected(Error{"WSAStartup", static_cast<std::uint32_t>(started)});
    }
    Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!socket) return socket_failure("socket");
    DWORD timeout_ms = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kSilenceTimeout).count());
    (void)setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO,
                     reinterpret_cast<const char*>(&timeout_ms), sizeof timeout_ms);
    (void)setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO,
                     reinterpret_cast<const char*>(&timeout_ms), sizeof timeout_ms);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) ==
        SOCKET_ERROR) {
        return socket_failure("connect");
    }
    for (std::size_t sent = 0; sent < request.size();) {
        int n =
            send(socket.get(), request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n == SOCKET_ERROR) return socket_failure("send");
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    while (true) {
        int n = recv(socket.get(), buffer, sizeof buffer, 0);
        if (n <= 0) return reply;  // closed, or silent for too long: what arrived is the reply
        reply.append(buffer, static_cast<std::size_t>(n));
    }
}

Result<std::unique_ptr<Listener>> bind_loopback_listener() {
    if (int started = start_winsock(); started != 0) {
        return std::unexpected(Error{"WSAStartup", static_cast<std::uint32_t>(started)});
    }
    auto failed = socket_failure;

    Socket socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!socket) return failed("socket");
    // No other process may bind the same port while this session holds it.
    BOOL exclusive = TRUE;
    if (setsockopt(socket.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) == SOCKET_ERROR) {
        return failed("setsockopt");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        return failed("bind");
    }
    if (listen(socket.get(), kBacklog) == SOCKET_ERROR) return failed("listen");
    sockaddr_in bound{};
    int length = sizeof bound;
    if (getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) == SOCKET_ERROR) {
        return failed("getsockname");
    }
    u_long non_blocking = 1;
    if (ioctlsocket(socket.get(), FIONBIO, &non_blocking) == SOCKET_ERROR)
        return failed("ioctlsocket");
    return std::make_unique<LoopbackListener>(std::move(socket), ntohs(bound.sin_port));
}

}  // namespace tessarine::host
