#include "server/serve_loop.h"

#include <algorithm>

#include "base/product.h"

namespace tessarine {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// The product image is shown wherever the page's address is opened, and tells nothing.
bool is_open_route(const ParsedRequest& request) {
    return request.method == "GET" && request.target == product::kIconRoute.text();
}

// The bytes that arrived, handed out as a connection would, then its close.
class Received final : public ByteSource {
public:
    explicit Received(std::string_view bytes) : bytes_(bytes) {}
    std::ptrdiff_t read(std::span<char> into) override {
        const std::size_t n = std::min(into.size(), bytes_.size());
        std::copy_n(bytes_.data(), n, into.data());
        bytes_.remove_prefix(n);
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string_view bytes_;
};

// A connection whose request is still arriving.
struct Open {
    std::unique_ptr<Connection> connection;
    std::string received;
    Clock::time_point accepted;
    Clock::time_point heard;  // when its last bytes arrived, or when it was accepted
    bool closed = false;      // nothing more will come
};

// Whether the request of `open` is to be answered now: it is whole, nothing more will come, or it
// has been silent or open too long.
bool is_due(const Open& open, Clock::time_point now, const RequestLimits& limits) {
    return open.closed || now - open.heard >= kSilenceTimeout ||
           now - open.accepted >= kRequestDeadline || is_whole_request(open.received, limits);
}

// The connection that has been silent longest, when it has been silent long enough to be dropped.
std::vector<Open>::iterator droppable(std::vector<Open>& open, Clock::time_point now) {
    auto quietest = std::ranges::min_element(open, {}, &Open::heard);
    if (quietest == open.end() || now - quietest->heard < kSilentEnoughToDrop) return open.end();
    return quietest;
}


}  // namespace

bool is_whole_request(std::string_view received, const RequestLimits& limits) {
    const std::size_t end = received.find(kHeaderEnd);
    if (end == std::string_view::npos) {
        return received.size() > limits.head_bytes + kHeaderEnd.size() - 1;
    }
    if (end > limits.head_bytes) return true;
    const std::uint64_t length = scan_content_length(received.substr(0, end));
    return length > limits.body_bytes || received.size() - end - kHeaderEnd.size() >= length;
}

Answered serve_request(std::string_view received, Connection& connection, std::uint16_t port,
                       const RequestLimits& limits, std::string_view key,
                       const RouteHandler& handler) {
    Received source(received);
    ReadResult read = read_request(source, limits);
    const Answered unkeyed = key.empty() ? Answered::page : Answered::refused;
    switch (read.status) {
        case ReadStatus::nothing:
            return unkeyed;
        case ReadStatus::too_large:
            connection.write(kTooLargeReply);
            connection.drain_unread();
            return unkeyed;
        case ReadStatus::request:
            break;
    }
    ParsedRequest& request = read.request;
    if (auto refusal = refuse_foreign_request(request, port)) {
        connection.write(*refusal);
        return unkeyed;
    }
    if (key.empty()) {
        handler(request, connection);
        return Answered::page;
    }
    if (is_open_route(request)) {
        handler(request, connection);
        return Answered::refused;
    }
    if (!carries_key(request, key)) {
        connection.write(kForbiddenReply);
        return Answered::refused;
    }
    request.target = without_key(request.target);
    handler(request, connection);
    return Answered::page;
}

void serve_loop(Listener& listener, const StopFlag& stop, const ServeOptions& options,
                const RouteHandler& handler) {
    Clock::time_point last_connection = options.start;
    std::vector<Open> open;  // in the order they were accepted
    std::vector<Connection*> waiting_on;
    for (;;) {
        if (stop.load()) return;
        Clock::time_point now = options.now();
        const Clock::duration quiet_limit =
            options.presence ? options.presence->quiet_limit() : kIdleAfterConnection;
        if (options.idle_rule && now - options.start > kIdleAfterStart &&
            now - last_connection > quiet_limit) {
            return;
        }

        waiting_on.clear();
        for (const Open& each : open) waiting_on.push_back(each.connection.get());
        const bool room = open.size() < kMaxOpenConnections || droppable(open, now) != open.end();
        const Ready ready = listener.wait(waiting_on, room, kPollInterval);
        if (ready.failed) return;
        now = options.now();
        for (std::size_t i : ready.readable) {
            Open& each = open[i];
            const std::size_t before = each.received.size();
            if (each.connection->read_available(each.received) == Connection::Read::closed) {
                each.closed = true;
            }
            if (each.received.size() > before) each.heard = now;
        }
        if (ready.incoming) {
            for (;;) {
                // At the bound, a new connection takes the place of one silent long enough.
                const bool full = open.size() >= kMaxOpenConnections;
                if (full && droppable(open, now) == open.end()) break;
                Accepted accepted = listener.accept();
                if (accepted.failed) return;
                if (!accepted.connection) break;
                if (full) open.erase(droppable(open, now));
                Open fresh{.connection = std::move(accepted.connection),
                           .received = {},
                           .accepted = now,
                           .heard = now};
                // The request has often arrived with the connection: read it without another
                // wait.
                fresh.closed =
                    fresh.connection->read_available(fresh.received) == Connection::Read::closed;
                open.push_back(std::move(fresh));
            }
        }

        // Each due request in turn, the handlers one at a time. A slow handler (a folder dialog,
        // an install) keeps the page's heartbeats waiting; they are as good as a connection now,
        // so a live page outlasts the handler.
        for (std::size_t i = 0; i < open.size();) {
            if (!is_due(open[i], options.now(), options.limits)) {
                ++i;
                continue;
            }
            Open due = std::move(open[i]);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            const Answered answered =
                serve_request(due.received, *due.connection, listener.port(), options.limits,
                              options.key, handler);
            if (answered == Answered::page) last_connection = options.now();
            due.connection.reset();
            if (stop.load()) return;
        }
    }
}

}  // namespace tessarine
