#include "server/serve_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page/page_presence.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Duration = Clock::duration;

constexpr std::uint16_t kPort = 8123;
const std::string kOwnHost = "Host: 127.0.0.1:8123\r\n";

// The clock and the record of what happened, shared by the fakes and the test.
struct World {
    Clock::time_point start = Clock::time_point{} + 1000h;
    Clock::time_point now = start;
    // How far the clock moves while the listener waits for a connection in vain.
    Duration quiet_step = 1s;
    std::vector<std::string> events;
    std::vector<Duration> accepts;  // when the loop waited for connections, since the start
    std::optional<Duration> ended;

    Duration since_start() const { return now - start; }
    void log(std::string event) { events.push_back(std::move(event)); }
};

class FakeConnection final : public Connection {
public:
    FakeConnection(World& world, std::string name, std::vector<std::string> pieces,
                   bool falls_silent = false)
        : world_(world),
          name_(std::move(name)),
          pieces_(pieces.begin(), pieces.end()),
          falls_silent_(falls_silent) {}
    ~FakeConnection() override { world_.log("close " + name_); }

    // Whether a read has something to give: a piece, or the close after the last one.
    bool readable() const { return !pieces_.empty() || (!falls_silent_ && !reported_closed_); }

    // One piece a read; once they are all read, the client has closed, or sends nothing more.
    Read read_available(std::string& into) override {
        world_.log("read " + name_);
        if (pieces_.empty()) {
            reported_closed_ = !falls_silent_;
            return falls_silent_ ? Read::open : Read::closed;
        }
        into += pieces_.front();
        pieces_.pop_front();
        return Read::open;
    }
    void write(std::string_view bytes) override {
        world_.log("write " + name_ + " " + std::string(bytes.substr(0, bytes.find('\r'))));
    }
    void drain_unread() override { world_.log("drain " + name_); }

private:
    World& world_;
    std::string name_;
    std::deque<std::string> pieces_;
    bool falls_silent_;
    bool reported_closed_ = false;
};

// What the listener hands out once the clock has reached `at` (since the start): a connection that
// sends `pieces` and then closes (or falls silent: `times_out`), or an accept failure.
struct Arrival {
    Duration at;
    std::string name;
    std::vector<std::string> pieces;
    bool times_out = false;
    bool accept_fails = false;
};

Arrival request_at(Duration at, std::string name, std::string target) {
    return {at, std::move(name), {"GET " + target + " HTTP/1.1\r\n" + kOwnHost + "\r\n"}};
}

Arrival failure_at(Duration at) { return {at, "failure", {}, false, true}; }

class FakeListener final : public Listener {
public:
    FakeListener(World& world, std::vector<Arrival> arrivals, std::uint16_t port = kPort)
        : world_(world), arrivals_(arrivals.begin(), arrivals.end()), port_(port) {}

    std::uint16_t port() const override { return port_; }

    // The clock moves on only when there is nothing to do.
    Ready wait(std::span<Connection* const> open, bool listening,
               std::chrono::milliseconds wait) override {
        EXPECT_EQ(wait, kPollInterval);
        world_.accepts.push_back(world_.since_start());
        if (world_.since_start() > 1000h) {
            ADD_FAILURE() << "the loop did not end";
            return {.failed = true, .incoming = false, .readable = {}};
        }
        Ready ready;
        ready.incoming =
            listening && !arrivals_.empty() && arrivals_.front().at <= world_.since_start();
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (static_cast<FakeConnection*>(open[i])->readable()) ready.readable.push_back(i);
        }
        if (!ready.incoming && ready.readable.empty()) world_.now += world_.quiet_step;
        return ready;
    }

    Accepted accept() override {
        if (arrivals_.empty() || arrivals_.front().at > world_.since_start()) return {};
        Arrival arrival = std::move(arrivals_.front());
        arrivals_.pop_front();
        if (arrival.accept_fails) return {nullptr, true};
        world_.log("accept " + arrival.name);
        return {std::make_unique<FakeConnection>(world_, arrival.name, arrival.pieces,
                                                 arrival.times_out),
                false};
    }

private:
    World& world_;
    std::deque<Arrival> arrivals_;
    std::uint16_t port_;
};

struct Session {
    World world;
    StopFlag stop{false};
    std::vector<std::string> targets;  // what the handler saw, in order
    // Called by the handler before it answers.
    std::function<void(const ParsedRequest&)> work = [](const ParsedRequest&) {};

    // Heartbeats tell this what the page says of itself, as the sessions' routes do.
    std::optional<PagePresence> presence;

    void serve(std::vector<Arrival> arrivals, bool idle_rule = true,
               std::optional<RequestLimits> limits = std::nullopt) {
        FakeListener listener(world, std::move(arrivals));
        ServeOptions options;
        if (limits) options.limits = *limits;
        options.idle_rule = idle_rule;
        options.start = world.start;
        options.now = [this] { return world.now; };
        if (presence) options.presence = &*presence;
        serve_loop(listener, stop, options, [this](const ParsedRequest& request, Responder& out) {
            targets.push_back(request.target);
            if (presence) presence->heard_heartbeat(request.target);
            work(request);
            out.write(kFixedJsonReply);
        });
        world.ended = world.since_start();
    }
};

TEST(ServeLoop, EndsRightAfterTheRequestThatSetTheStopFlag) {
    Session run;
    run.work = [&](const ParsedRequest& request) {
        if (request.target.starts_with("/api/setup/close")) run.stop.store(true);
    };
    run.serve({request_at(1s, "first", "/api/setup/heartbeat"),
               request_at(2s, "close", "/api/setup/close?explicit=1"),
               request_at(2s, "waiting", "/api/setup/heartbeat")});
    EXPECT_EQ(run.targets,
              (std::vector<std::string>{"/api/setup/heartbeat", "/api/setup/close?explicit=1"}));
    // Each connection read as it is accepted, each request answered once it is whole; the one
    // that arrived with the close is read but never answered.
    EXPECT_EQ(run.world.events,
              (std::vector<std::string>{"accept first", "read first", "write first HTTP/1.1 200 OK",
                                        "close first", "accept close", "read close",
                                        "accept waiting", "read waiting",
                                        "write close HTTP/1.1 200 OK", "close close",
                                        "close waiting"}));
    EXPECT_EQ(run.world.ended, 2s);
}

TEST(ServeLoop, AStopFlagAlreadySetEndsTheLoopBeforeAnyAccept) {
    Session run;
    run.stop.store(true);
    run.serve({request_at(0s, "first", "/")});
    EXPECT_TRUE(run.world.accepts.empty());
    EXPECT_TRUE(run.world.events.empty());
}

TEST(ServeLoop, IdleRuleNeedsMoreThanTwentySecondsAndMoreThanTenSinceTheLastConnection) {
    struct Case {
        std::vector<Duration> connections;
        Duration ended;
    };
    // The clock moves in whole seconds while nobody connects, so the comparisons are seen exactly:
    // at 20 s after the start (or 10 s after a connection) the loop still accepts.
    const Case cases[] = {
        {{}, 21s},
        {{2s}, 21s},
        {{10s}, 21s},
        {{11s}, 22s},
        {{15s}, 26s},
        {{2s, 4s, 6s, 8s, 10s, 12s, 14s, 16s, 18s, 20s, 22s, 24s, 26s, 28s, 30s}, 41s},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Case& c = cases[i];
        Session run;
        std::vector<Arrival> arrivals;
        for (Duration at : c.connections) arrivals.push_back(request_at(at, "c", "/"));
        run.serve(arrivals);
        EXPECT_EQ(run.world.ended, c.ended);
        EXPECT_EQ(run.targets.size(), c.connections.size());
        ASSERT_FALSE(run.world.accepts.empty());
        // The last accept was made one step before the end, at the boundary itself.
        EXPECT_EQ(run.world.accepts.back(), c.ended - 1s);
    }
}

TEST(ServeLoop, AHiddenPageIsWaitedForThreeMinutesAndALeavingOneNoLongerThanOneInView) {
    struct Case {
        const char* name;
        std::vector<std::pair<Duration, const char*>> heartbeats;
        Duration ended;
    };
    const Case cases[] = {
        // Throttled to one wake-up a minute, a hidden page keeps its session.
        {"hidden",
         {{2s, ""}, {4s, "?hidden=1"}, {64s, "?hidden=1"}, {124s, "?hidden=1"}},
         124s + 181s},
        {"shown again", {{4s, "?hidden=1"}, {64s, ""}}, 75s},
        {"unloaded", {{4s, "?hidden=1"}, {30s, "?gone=1"}}, 41s},
        // A hidden page's heartbeat sent just before the unload and heard after it.
        {"late hidden heartbeat", {{4s, "?hidden=1"}, {30s, "?gone=1"}, {31s, "?hidden=1"}}, 42s},
        // Reloaded in view, then hidden again.
        {"reloaded", {{4s, "?hidden=1"}, {30s, "?gone=1"}, {32s, ""}, {34s, "?hidden=1"}}, 215s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        run.presence.emplace();
        std::vector<Arrival> arrivals;
        for (const auto& [at, query] : c.heartbeats) {
            arrivals.push_back(request_at(at, "c", std::string("/api/setup/heartbeat") + query));
        }
        run.serve(arrivals);
        EXPECT_EQ(run.world.ended, c.ended);
    }
}

TEST(ServeLoop, WithNoClientEndsOnTheFirstPassAfterTwentySeconds) {
    Session run;
    run.world.quiet_step = kPollInterval;
    run.serve({});
    ASSERT_TRUE(run.world.ended);
    EXPECT_GT(*run.world.ended, 20s);
    EXPECT_LE(*run.world.ended, 20s + kPollInterval);
}

TEST(ServeLoop, AFirstRequestAtFifteenSecondsEndsTheLoopALittleAfterTwentyFive) {
    Session run;
    run.world.quiet_step = kPollInterval;
    run.serve({request_at(15s, "late", "/")});
    EXPECT_EQ(run.targets.size(), 1u);
    ASSERT_TRUE(run.world.ended);
    EXPECT_GT(*run.world.ended, 25s);
    EXPECT_LE(*run.world.ended, 25s + 2 * kPollInterval);
}

TEST(ServeLoop, WithTheIdleRuleOffRunsUntilStoppedOrAcceptFails) {
    Session by_failure;
    by_failure.serve({request_at(5s, "c", "/"), failure_at(100s), request_at(100s, "after", "/")},
                     false);
    EXPECT_EQ(by_failure.world.ended, 100s);
    EXPECT_EQ(by_failure.targets, std::vector<std::string>{"/"});

    Session by_close;
    by_close.work = [&](const ParsedRequest&) { by_close.stop.store(true); };
    by_close.serve({request_at(60s, "close", "/api/setup/close")}, false);
    EXPECT_EQ(by_close.world.ended, 60s);
    EXPECT_EQ(by_close.targets, std::vector<std::string>{"/api/setup/close"});
}

TEST(ServeLoop, AnAcceptFailureEndsTheLoop) {
    Session run;
    run.serve({request_at(1s, "c", "/"), failure_at(3s), request_at(3s, "queued", "/")});
    EXPECT_EQ(run.world.ended, 3s);
    EXPECT_EQ(run.targets, std::vector<std::string>{"/"});
    EXPECT_EQ(std::count(run.world.events.begin(), run.world.events.end(), "accept queued"), 0);
}

TEST(ServeLoop, AConnectionThatSendsNothingIsClosedUnansweredButCounts) {
    struct Case {
        bool falls_silent;
        std::vector<std::string> events;
        Duration ended;
    };
    // Without it the loop would have ended at 21 s. One that closes counts at once; one that falls
    // silent is given up after five seconds of silence, and counts then.
    const Case cases[] = {
        {false, {"accept mute", "read mute", "close mute"}, 26s},
        {true, {"accept mute", "read mute", "close mute"}, 31s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.falls_silent ? "falls silent" : "closes");
        Session run;
        run.serve({Arrival{15s, "mute", {}, c.falls_silent}});
        EXPECT_TRUE(run.targets.empty());
        EXPECT_EQ(run.world.events, c.events);
        EXPECT_EQ(run.world.ended, c.ended);
    }
}

TEST(ServeLoop, SilentConnectionsHoldUpNoOtherAndTheQuietestGoesBeyondTheBound) {
    Session run;
    run.world.quiet_step = kPollInterval;
    std::vector<Arrival> arrivals;
    for (std::size_t i = 0; i < kMaxOpenConnections; ++i) {
        arrivals.push_back(Arrival{1s, "silent" + std::to_string(i), {}, true});
    }
    // One that sends half a request and falls silent, then the page's heartbeat.
    arrivals.push_back(Arrival{1s, "half", {"GET /api/setup/heart"}, true});
    arrivals.push_back(request_at(2s, "page", "/api/setup/heartbeat"));
    run.work = [&](const ParsedRequest& request) {
        if (request.target == "/api/setup/heartbeat") {
            EXPECT_LE(run.world.since_start(), 2s + kPollInterval) << "answered as it arrived";
        }
    };
    run.serve(arrivals);
    EXPECT_EQ(run.targets.size(), 2u);
    ASSERT_FALSE(run.targets.empty());
    EXPECT_EQ(run.targets[0], "/api/setup/heartbeat");
    // The bound: the half request waited until the first silent one had been silent for half a
    // second and made room for it; the next one made room for the page.
    const auto& events = run.world.events;
    for (const auto& [accepted, closed] : {std::pair{"accept half", "close silent0"},
                                           std::pair{"accept page", "close silent1"}}) {
        const auto at = std::find(events.begin(), events.end(), accepted);
        ASSERT_NE(at, events.end());
        ASSERT_NE(at + 1, events.end());
        EXPECT_EQ(*(at + 1), closed);
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "close silent2"), 1)
        << "the others are given up after five seconds of silence";
    // The half request is answered with what arrived once it has been silent for five seconds:
    // a heartbeat route's prefix it is not, so it is handed on as it is.
    EXPECT_EQ(run.targets.back(), "/api/setup/heart");
}

TEST(ServeLoop, ASlowHandlerDoesNotTripTheIdleRule) {
    Session run;
    run.work = [&](const ParsedRequest& request) {
        if (request.target == "/api/setup/pick-folder") run.world.now += 30s;  // a dialog left open
    };
    // The page's heartbeat waits in the backlog while the dialog is open.
    run.serve({request_at(5s, "pick", "/api/setup/pick-folder"),
               request_at(10s, "heartbeat", "/api/setup/heartbeat")});
    EXPECT_EQ(run.targets,
              (std::vector<std::string>{"/api/setup/pick-folder", "/api/setup/heartbeat"}));
    // Waits at 0 to 4 s find nobody, at 5 s the picker; the next one comes when it returns.
    ASSERT_GE(run.world.accepts.size(), 7u);
    EXPECT_EQ(run.world.accepts[6], 35s);
    EXPECT_EQ(run.world.ended, 46s);
}

TEST(ServeLoop, TheLastConnectionInstantIsTakenAnewAfterTheHandler) {
    Session run;
    run.work = [&](const ParsedRequest&) { run.world.now += 30s; };
    run.serve({request_at(5s, "install", "/api/setup/install")});
    // Measured from when the install returned (35 s), not from when it was accepted.
    EXPECT_EQ(run.world.ended, 46s);
}

// serve_request, the answer to what arrived on a connection.
struct Served {
    World world;
    std::vector<std::string> targets;
};

Served serve_one(std::vector<std::string> pieces, std::uint16_t port = kPort,
                 const RequestLimits& limits = {}) {
    Served served;
    {
        std::string received;
        for (const std::string& piece : pieces) received += piece;
        FakeConnection connection(served.world, "c", {});
        serve_request(received, connection, port, limits, "",
                      [&](const ParsedRequest& request, Responder& out) {
                          served.targets.push_back(request.target);
                          out.write("HTTP/1.1 200 OK\r\n\r\n");
                      });
    }
    return served;
}

std::vector<std::string> without_reads(std::vector<std::string> events) {
    std::erase(events, "read c");
    return events;
}

TEST(ServeConnection, HandsAnOwnRequestToTheHandler) {
    Served served =
        serve_one({"GET /x HTTP/1.1\r\n" + kOwnHost + "Origin: http://localhost:8123\r\n\r\n"});
    EXPECT_EQ(served.targets, std::vector<std::string>{"/x"});
    EXPECT_EQ(without_reads(served.world.events),
              (std::vector<std::string>{"write c HTTP/1.1 200 OK", "close c"}));
}

TEST(ServeConnection, RefusesAForeignRequestWithoutCallingTheHandler) {
    for (std::string header : {"Host: attacker.example:8123\r\n"s, "Host: 127.0.0.1:8124\r\n"s,
                               kOwnHost + "Origin: http://attacker.example\r\n"}) {
        SCOPED_TRACE(header);
        Served served = serve_one({"POST /api/setup/install HTTP/1.1\r\n" + header + "\r\n"});
        EXPECT_TRUE(served.targets.empty());
        EXPECT_EQ(without_reads(served.world.events),
                  (std::vector<std::string>{"write c HTTP/1.1 403 Forbidden", "close c"}));
    }
}

TEST(ServeConnection, TheOwnHostIsTheListenersPort) {
    EXPECT_EQ(serve_one({"GET / HTTP/1.1\r\nHost: 127.0.0.1:9000\r\n\r\n"}, 9000).targets.size(),
              1u);
    EXPECT_TRUE(
        serve_one({"GET / HTTP/1.1\r\nHost: 127.0.0.1:9000\r\n\r\n"}, 9001).targets.empty());
}

TEST(ServeConnection, RefusesATooLargeRequestAndLetsTheClientReadTheReply) {
    Served served = serve_one(
        {"POST /api/setup/install HTTP/1.1\r\n" + kOwnHost + "Content-Length: 2000000\r\n\r\n",
         "never read"});
    EXPECT_TRUE(served.targets.empty());
    EXPECT_EQ(without_reads(served.world.events),
              (std::vector<std::string>{"write c HTTP/1.1 413 Content Too Large", "drain c",
                                        "close c"}));
}

TEST(ServeConnection, HoldsTheRequestToTheBoundsItIsGiven) {
    const std::string request =
        "POST /api/setup/scan HTTP/1.1\r\n" + kOwnHost + "Content-Length: 2\r\n\r\n{}";
    const std::size_t head = request.size() - 6;
    struct Case {
        RequestLimits limits;
        bool served;
    };
    const Case cases[] = {
        {{}, true},
        {{.head_bytes = head, .body_bytes = 2}, true},
        {{.head_bytes = head - 1, .body_bytes = 2}, false},
        {{.head_bytes = head, .body_bytes = 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("head bound " + std::to_string(c.limits.head_bytes) + ", body bound " +
                     std::to_string(c.limits.body_bytes));
        Served served = serve_one({request}, kPort, c.limits);
        EXPECT_EQ(served.targets.size(), c.served ? 1u : 0u);
        const std::vector<std::string> expected =
            c.served ? std::vector<std::string>{"write c HTTP/1.1 200 OK", "close c"}
                     : std::vector<std::string>{"write c HTTP/1.1 413 Content Too Large", "drain c",
                                                "close c"};
        EXPECT_EQ(without_reads(served.world.events), expected);
    }
}

TEST(ServeLoop, ReadsEachRequestWithinItsOptionsBounds) {
    // The sessions' bounds by default; a small head bound refuses the same request.
    Session wide;
    wide.serve({request_at(1s, "c", "/api/setup/heartbeat"), failure_at(2s)}, false);
    EXPECT_EQ(wide.targets, std::vector<std::string>{"/api/setup/heartbeat"});

    Session narrow;
    narrow.serve({request_at(1s, "c", "/api/setup/heartbeat"), failure_at(2s)}, false,
                 RequestLimits{.head_bytes = 16, .body_bytes = 0});
    EXPECT_TRUE(narrow.targets.empty());
    EXPECT_EQ(std::count(narrow.world.events.begin(), narrow.world.events.end(),
                         "write c HTTP/1.1 413 Content Too Large"),
              1);
}

TEST(ServeConnection, AnswersNothingWhenNothingArrived) {
    Served served = serve_one({});
    EXPECT_TRUE(served.targets.empty());
    EXPECT_EQ(without_reads(served.world.events), (std::vector<std::string>{"close c"}));
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

// A session with a key: each request as the handler sees it, or the refusal written.
TEST(ServeRequest, WithAKeyOnlyRequestsThatCarryItReachTheHandler) {
    const std::string key = "AbCdEfGhIjKlMnOpQrStUv-_";
    struct Case {
        std::string request;
        std::optional<std::string> routed;  // the target the handler saw; none: 403
        Answered answered;
    };
    const std::string head = " HTTP/1.1\r\n" + kOwnHost;
    const Case cases[] = {
        {"GET /" + head + "\r\n", std::nullopt, Answered::refused},
        {"GET /?key=" + key + head + "\r\n", "/", Answered::page},
        {"GET /?key=" + std::string(24, 'A') + head + "\r\n", std::nullopt, Answered::refused},
        {"POST /api/uninstall/run" + head + "X-Tessarine-Key: " + key + "\r\n\r\n",
         "/api/uninstall/run", Answered::page},
        {"POST /api/uninstall/run" + head + "X-Tessarine-Key: " + std::string(24, 'A') +
             "\r\n\r\n",
         std::nullopt, Answered::refused},
        {"GET /api/setup/close?explicit=1&key=" + key + head + "\r\n",
         "/api/setup/close?explicit=1", Answered::page},
        {"GET /api/setup/close?explicit=1" + head + "\r\n", std::nullopt, Answered::refused},
        // The product image stays open, and a key-less request for it does not count.
        {"GET /tessarine_icon.png" + head + "\r\n", "/tessarine_icon.png", Answered::refused},
        {"POST /tessarine_icon.png" + head + "\r\n", std::nullopt, Answered::refused},
        {"GET /tessarine_icon.png?x=1" + head + "\r\n", std::nullopt, Answered::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        World world;
        std::vector<std::string> targets;
        Answered answered;
        {
            FakeConnection connection(world, "c", {});
            answered = serve_request(c.request, connection, kPort, {}, key,
                                     [&](const ParsedRequest& request, Responder& out) {
                                         targets.push_back(request.target);
                                         out.write("HTTP/1.1 200 OK\r\n\r\n");
                                     });
        }
        EXPECT_EQ(answered, c.answered);
        if (c.routed) {
            EXPECT_EQ(targets, std::vector<std::string>{*c.routed});
        } else {
            EXPECT_TRUE(targets.empty());
            EXPECT_EQ(without_reads(world.events),
                      (std::vector<std::string>{"write c HTTP/1.1 403 Forbidden", "close c"}));
        }
    }
}

TEST(ServeLoop, RequestsWithoutTheKeyKeepNoSessionAlive) {
    const std::string key = "k3y";
    auto keyed = [&](Duration at, const std::string& target) {
        return Arrival{at, "page", {"GET " + target + " HTTP/1.1\r\n" + kOwnHost + "\r\n"}};
    };
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        Duration ended;
        std::size_t handled;
    };
    const Case cases[] = {
        {"the page's heartbeat counts", {keyed(15s, "/api/setup/heartbeat?key=k3y")}, 26s, 1},
        {"one without the key does not",
         {keyed(15s, "/api/setup/heartbeat"), keyed(16s, "/api/setup/heartbeat?key=bad")}, 21s, 0},
        {"nor a silent connection", {Arrival{15s, "mute", {}, true}}, 21s, 0},
        {"nor the product image", {keyed(15s, "/tessarine_icon.png")}, 21s, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        FakeListener listener(run.world, c.arrivals);
        ServeOptions options;
        options.start = run.world.start;
        options.now = [&] { return run.world.now; };
        options.key = key;
        std::size_t handled = 0;
        serve_loop(listener, run.stop, options, [&](const ParsedRequest&, Responder& out) {
            ++handled;
            out.write(kFixedJsonReply);
        });
        EXPECT_EQ(run.world.since_start(), c.ended);
        EXPECT_EQ(handled, c.handled);
    }
}

}  // namespace
}  // namespace tessarine
