// The loop that serves a session's page: one connection at a time, to completion, on the calling
// thread, until a stop rule fires.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/http.h"
#include "server/reply.h"

namespace tessarine {

using Clock = std::chrono::steady_clock;

// Set by the close routes, read by the loop; never cleared.
using StopFlag = std::atomic<bool>;

// Writes exactly one reply for the request.
using RouteHandler = std::function<void(const ParsedRequest&, Responder&)>;

// An accepted connection: blocking, with a read time-out of 5 seconds of silence and at most 10
// seconds for the whole request. Closed when destroyed.
class Connection : public ByteSource, public Responder {
public:
    // Called after a refusal written before the request was read to its end: gives the client a
    // moment to read the reply instead of a reset from the unread bytes. Bounded in time and
    // memory.
    virtual void drain_unread() {}
};

struct Accepted {
    std::unique_ptr<Connection> connection;  // empty when none arrived in time
    bool failed = false;                     // the accept failed for another reason
};

class Listener {
public:
    virtual ~Listener() = default;
    virtual std::uint16_t port() const = 0;
    // Waits at most `wait` for a connection.
    virtual Accepted accept(std::chrono::milliseconds wait) = 0;
};

// After the last connection, the loop waits this long before its idle rule ends the session,
// unless the page says otherwise.
inline constexpr std::chrono::seconds kIdleAfterConnection{10};

// How long the page may stay quiet before the idle rule ends the session: what the page last said
// of itself tells.
class QuietLimit {
public:
    [[nodiscard]] virtual std::chrono::seconds quiet_limit() const = 0;

protected:
    ~QuietLimit() = default;
};

struct ServeOptions {
    bool idle_rule = true;  // end once the page has gone quiet
    Clock::time_point start;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    RequestLimits limits{};  // the bounds past which a request is answered 413
    // What the page said of itself, kept by the routes; without it the page is taken to be in view.
    const QuietLimit* presence = nullptr;
    // The session key that every request but the product image's carries; empty when none is
    // needed (a session for a port file), and then every request counts for the idle rule.
    std::string key{};
};

inline constexpr std::chrono::milliseconds kPollInterval{30};
inline constexpr std::chrono::seconds kIdleAfterStart{20};

// Serves until the stop flag is set, the idle rule fires or accepting fails. The idle rule: more
// than 20 seconds since the start and more than the presence's quiet limit (10 seconds for a page
// in view) since the last connection that counts: one whose request carries the session key, or
// any one when there is no key. Requests from other sites or pages, and without the key, are
// refused before the handler sees them.
void serve_loop(Listener& listener, const StopFlag& stop, const ServeOptions& options,
                const RouteHandler& handler);

// What serve_connection made of a connection.
enum class Answered {
    page,     // the page's own request, or any when no key is needed: it counts for the idle rule
    refused,  // a request without the key (or with another), too large or foreign; or none
};

// Reads one request from `connection` and answers it: the handler for a request that may go on
// (its target without the key), 403 for one from another site or page or, when `key` is not
// empty, for one that does not carry it (GET of the product image aside), 413 for one over
// `limits`, nothing for a connection that sent nothing.
Answered serve_connection(Connection& connection, std::uint16_t port, const RequestLimits& limits,
                        std::string_view key, const RouteHandler& handler);

}  // namespace tessarine
