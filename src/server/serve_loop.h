// The loop that serves a session's page on the calling thread until a stop rule fires: it reads
// every open connection as its bytes arrive, so that silent or trickling clients hold up no other,
// and answers each request, one at a time, once it is whole.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/http.h"
#include "server/reply.h"

namespace tessarine {

using Clock = std::chrono::steady_clock;

// Set by the close routes, read by the loop; never cleared.
using StopFlag = std::atomic<bool>;

// Writes exactly one reply for the request.
using RouteHandler = std::function<void(const ParsedRequest&, Responder&)>;

// An accepted connection. Its request is read without waiting, as its bytes arrive; its reply is
// written whole, waiting as long as the client takes to read it (bounded by the connection).
// Closed when destroyed.
class Connection : public Responder {
public:
    enum class Read {
        open,    // what had arrived was appended (maybe nothing); more may follow
        closed,  // the client closed its side, or the read failed: nothing more will come
    };
    // Appends to `into` what has arrived, without waiting.
    virtual Read read_available(std::string& into) = 0;
    // Called after a refusal written before the request was read to its end: gives the client a
    // moment to read the reply instead of a reset from the unread bytes. Bounded in time and
    // memory.
    virtual void drain_unread() {}
};

struct Accepted {
    std::unique_ptr<Connection> connection;  // empty when none was waiting
    bool failed = false;                     // the accept failed for another reason
};

// What a wait saw.
struct Ready {
    bool failed = false;                 // waiting failed: the loop ends
    bool incoming = false;               // a connection waits to be accepted
    std::vector<std::size_t> readable;  // the open connections with bytes (or a close) to read
};

class Listener {
public:
    virtual ~Listener() = default;
    virtual std::uint16_t port() const = 0;
    // Waits at most `wait` for something to read on one of `open` (connections that this
    // listener accepted) or, when `listening`, for a connection to accept.
    virtual Ready wait(std::span<Connection* const> open, bool listening,
                       std::chrono::milliseconds wait) = 0;
    // The next waiting connection, without waiting.
    virtual Accepted accept() = 0;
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
// A request ends after 5 seconds of silence, or 10 seconds after its connection was accepted,
// with whatever arrived by then.
inline constexpr std::chrono::seconds kSilenceTimeout{5};
inline constexpr std::chrono::seconds kRequestDeadline{10};
// The connections held open at once. Beyond that, a new one waits to be accepted until one of
// them is answered, or until one has been silent for half a second: the one silent for longest
// is then closed unanswered to make room.
inline constexpr std::size_t kMaxOpenConnections = 32;
inline constexpr std::chrono::milliseconds kSilentEnoughToDrop{500};

// Serves until the stop flag is set, the idle rule fires or waiting or accepting fails. The idle
// rule: more than 20 seconds since the start and more than the presence's quiet limit (10 seconds
// for a page in view) since the last connection that counts: one whose request carries the session
// key, or any one when there is no key. Requests from other sites or pages, and without the key,
// are refused before the handler sees them.
void serve_loop(Listener& listener, const StopFlag& stop, const ServeOptions& options,
                const RouteHandler& handler);

// What serve_request made of a connection.
enum class Answered {
    page,     // the page's own request, or any when no key is needed: it counts for the idle rule
    refused,  // a request without the key (or with another), too large or foreign; or none
};

// Whether `received` holds a whole request: its head and the body it declares, or enough to know
// that it is too large for `limits`.
bool is_whole_request(std::string_view received, const RequestLimits& limits);

// Answers the request in the bytes that arrived on `connection`: the handler for a request that
// may go on (its target without the key), 403 for one from another site or page or, when `key` is
// not empty, for one that does not carry it (GET of the product image aside), 413 for one over
// `limits`, nothing for a connection that sent nothing.
Answered serve_request(std::string_view received, Connection& connection, std::uint16_t port,
                       const RequestLimits& limits, std::string_view key,
                       const RouteHandler& handler);

}  // namespace tessarine
