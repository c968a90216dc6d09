#include "server/serve_loop.h"

#include "base/product.h"

namespace tessarine {
namespace {

// The product image is shown wherever the page's address is opened, and tells nothing.
bool is_open_route(const ParsedRequest& request) {
    return request.method == "GET" && request.target == product::kIconRoute.text();
}

}  // namespace

Answered serve_connection(Connection& connection, std::uint16_t port, const RequestLimits& limits,
                        std::string_view key, const RouteHandler& handler) {
    ReadResult read = read_request(connection, limits);
    switch (read.status) {
        case ReadStatus::nothing:
            return key.empty() ? Answered::page : Answered::refused;
        case ReadStatus::too_large:
            connection.write(kTooLargeReply);
            connection.drain_unread();
            return key.empty() ? Answered::page : Answered::refused;
        case ReadStatus::request:
            break;
    }
    ParsedRequest& request = read.request;
    if (auto refusal = refuse_foreign_request(request, port)) {
        connection.write(*refusal);
        return key.empty() ? Answered::page : Answered::refused;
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
    for (;;) {
        if (stop.load()) return;
        Clock::time_point now = options.now();
        const Clock::duration quiet_limit =
            options.presence ? options.presence->quiet_limit() : kIdleAfterConnection;
        if (options.idle_rule && now - options.start > kIdleAfterStart &&
            now - last_connection > quiet_limit) {
            return;
        }
        Accepted accepted = listener.accept(kPollInterval);
        if (accepted.failed) return;
        if (!accepted.connection) continue;
        const Answered served = serve_connection(*accepted.connection, listener.port(),
                                               options.limits, options.key, handler);
        // A slow handler (a folder dialog, an install) keeps the page's heartbeats waiting in the
        // backlog; they are as good as a connection now, so a live page outlasts the handler.
        if (served == Answered::page) last_connection = options.now();
        accepted.connection.reset();
    }
}

}  // namespace tessarine
