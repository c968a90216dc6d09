// Both sessions' request-to-reply path without a socket: serve_loop accepts the input's
// connections from a fake listener, reads each request from its bytes as they come (several
// connections open at once, read in turn) and hands it to a handler
// that dispatches by the sessions' own route dispatch, with stand-ins for the scan, the folder
// dialog, the install and the cleanup, so nothing here touches the disk or starts a program.
// The handler also runs the pure work behind the routes on what arrived.
//
// Input layout: a control byte, then the connections' bytes separated by "\n~~~\n". In the
// control byte, bit 0 picks the uninstall session (else setup), bit 1 turns the idle rule on,
// bits 2 and 3 pick how far the clock moves at each reading (1 ms, 400 ms, 1.5 s, 6 s), and the
// high four bits xor 3 give the piece size of every read (0: whole reads), so that after a digit
// the requests are read whole. A connection of the single byte "." stands for a poll when no
// connection was waiting; an empty one is a client that connects and sends nothing.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/field_reader.h"
#include "base/html_escape.h"
#include "base/product.h"
#include "base/text.h"
#include "fuzz_support.h"
#include "server/reply.h"
#include "server/serve_loop.h"
#include "setup/folder_picker.h"
#include "setup/install_request.h"
#include "setup/routes.h"
#include "uninstall/routes.h"

namespace tessarine::fuzz {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kPort = 4242;
constexpr std::string_view kSeparator = "\n~~~\n";
// No more than the loop holds open at once, so that none is closed to make room.
constexpr std::size_t kMaxConnections = kMaxOpenConnections;
// Bounds within the inputs' reach, so that a head or a declared body over its bound is answered
// 413 in the midst of other connections; the reader compares with them and nothing else.
constexpr RequestLimits kLimits{.head_bytes = 1024, .body_bytes = 2048};
constexpr std::string_view kPageStandIn = "<!doctype html><title>page</title>";
constexpr char kImageStandIn[] = {'\x89', 'P', 'N', 'G'};
constexpr std::string_view kDefaultInstallDir = "C:\\Users\\u\\AppData\\Local\\Programs\\Tessarine";
constexpr std::string_view kDefaultBoardsDir = "C:\\Users\\u\\Documents\\Tessarine";
// Small pages with the sessions' markers, a marker twice and markers side by side: the filling
// does not depend on the rest of the page, and the real pages would only slow each run down.
constexpr std::string_view kSetupTemplate =
    "<p>v__VERSION__</p><input value=\"__INSTALL_DIR__\"><input value=\"__BOARDS_DIR__\">"
    "<b>__BOARDS_DIR____INSTALL_DIR__</b>";
constexpr std::string_view kUninstallTemplate =
    "<p>v__VERSION__</p><code>__BOARDS_DIR__</code><i title=\"__BOARDS_DIR__\">";

struct Control {
    bool uninstall = false;
    bool idle_rule = false;
    Clock::duration step{};
    std::vector<std::uint16_t> sizes;
};

Control read_control(std::uint8_t byte) {
    constexpr Clock::duration kSteps[] = {1ms, 400ms, 1500ms, 6s};
    Control control{.uninstall = (byte & 1u) != 0,
                    .idle_rule = (byte & 2u) != 0,
                    .step = kSteps[(byte >> 2) & 3u]};
    if (std::uint8_t piece = (byte >> 4) ^ 3u; piece != 0) control.sizes = {piece};
    return control;
}

// A monotonic clock that moves on by a fixed step each time the loop reads it.
struct FakeClock {
    Clock::time_point now{};
    Clock::duration step{};
    Clock::time_point tick() { return now += step; }
};

// What happened on one accepted connection.
struct Record {
    std::string bytes;
    std::string delivered;  // what the loop read of them
    Clock::time_point accepted_at;
    Clock::time_point closed_at;
    int order = 0;  // when it was handled: the number of handled requests before it, plus one
    std::vector<std::string> writes;
    std::vector<std::string> handler_writes;
    std::optional<ParsedRequest> seen;
    int handled = 0;
    int drains = 0;
    bool closed = false;
    bool stopped_here = false;
};

class FakeConnection : public Connection {
public:
    FakeConnection(Record& record, std::vector<std::uint16_t> sizes, const FakeClock& clock)
        : record_(record), source_(record.bytes, std::move(sizes)), clock_(clock) {}
    ~FakeConnection() override {
        record_.closed = true;
        record_.closed_at = clock_.now;
    }
    // One planned read each time; after the end or a failed read there is nothing more.
    Read read_available(std::string& into) override {
        FUZZ_CHECK(!ended_);
        char piece[kReadPieceBytes];
        std::ptrdiff_t n = source_.read(piece);
        if (n <= 0) {
            ended_ = true;
            return Read::closed;
        }
        into.append(piece, static_cast<std::size_t>(n));
        record_.delivered = std::string(source_.delivered());
        return Read::open;
    }
    void write(std::string_view bytes) override { record_.writes.emplace_back(bytes); }
    void drain_unread() override { ++record_.drains; }

    bool ended() const { return ended_; }
    Record& record() { return record_; }

private:
    Record& record_;
    PlannedSource source_;
    const FakeClock& clock_;
    bool ended_ = false;
};

class FakeListener : public Listener {
public:
    FakeListener(std::vector<std::string_view> segments, const Control& control,
                 const FakeClock& clock, const StopFlag& stop)
        : segments_(std::move(segments)), control_(control), clock_(clock), stop_(stop) {}

    std::uint16_t port() const override { return kPort; }

    // Every open connection has something to read (bytes, or its end) until it ended. A "."
    // segment is a wait in which no connection arrived.
    Ready wait(std::span<Connection* const> open, bool listening,
               std::chrono::milliseconds) override {
        FUZZ_CHECK(!stop_.load());
        Ready ready;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (!static_cast<FakeConnection*>(open[i])->ended()) ready.readable.push_back(i);
        }
        if (next_ < segments_.size() && segments_[next_] == ".") {
            ++next_;
            return ready;
        }
        ready.incoming = listening && next_ < segments_.size();
        // With nothing left to arrive or to read, the listener fails and the loop ends.
        if (next_ == segments_.size() && open.empty()) {
            ready.failed = ended_empty_ = true;
        }
        return ready;
    }

    Accepted accept() override {
        FUZZ_CHECK(!stop_.load());
        if (next_ == segments_.size() || segments_[next_] == ".") return {};
        std::string_view segment = segments_[next_++];
        Record& record = records.emplace_back();
        record.bytes = std::string(segment);
        record.accepted_at = clock_.now;
        return {.connection = std::make_unique<FakeConnection>(record, control_.sizes, clock_)};
    }

    // Whether the loop ended as the listener failed, with everything taken and answered.
    bool ended_empty() const { return ended_empty_; }

    std::deque<Record> records;

private:
    std::vector<std::string_view> segments_;
    std::size_t next_ = 0;
    bool ended_empty_ = false;
    const Control& control_;
    const FakeClock& clock_;
    const StopFlag& stop_;
};

// Writes to the connection and keeps a copy, to compare what reached the connection with what
// the handler wrote.
class Recorder : public Responder {
public:
    Recorder(Responder& out, Record& record) : out_(out), record_(record) {}
    void write(std::string_view bytes) override {
        record_.handler_writes.emplace_back(bytes);
        out_.write(bytes);
    }

private:
    Responder& out_;
    Record& record_;
};

void check_route_tables(std::string_view method, std::string_view target) {
    SetupRoute setup = route_setup_request(method, target);
    UninstallRoute uninstall = route_uninstall_request(method, target);
    bool exact = setup != SetupRoute::heartbeat && setup != SetupRoute::close &&
                 setup != SetupRoute::not_found;
    // The working routes take exact targets and their one method; a query string defeats them.
    if (exact) FUZZ_CHECK((method == "GET" || method == "POST") && target.find('?') == target.npos);
    FUZZ_CHECK((setup == SetupRoute::heartbeat) == target.starts_with("/api/setup/heartbeat"));
    FUZZ_CHECK((setup == SetupRoute::close) == target.starts_with("/api/setup/close"));
    FUZZ_CHECK((uninstall == UninstallRoute::heartbeat) ==
               target.starts_with("/api/uninstall/heartbeat"));
    FUZZ_CHECK((uninstall == UninstallRoute::close) == target.starts_with("/api/uninstall/close"));
    FUZZ_CHECK((setup == SetupRoute::page) == (uninstall == UninstallRoute::page));
    FUZZ_CHECK((setup == SetupRoute::page) == (method == "GET" && target == "/"));
    FUZZ_CHECK((setup == SetupRoute::icon) == (uninstall == UninstallRoute::icon));
    FUZZ_CHECK((uninstall == UninstallRoute::run) ==
               (method == "POST" && target == "/api/uninstall/run"));
    FUZZ_CHECK((setup == SetupRoute::install) ==
               (method == "POST" && target == "/api/setup/install"));
}

void check_close_rule(std::string_view target) {
    bool explicit_close = target.find("explicit=1") != target.npos;
    FUZZ_CHECK(setup_close_stops(target, 3s + 1ns));
    FUZZ_CHECK(setup_close_stops(target, 3s) == explicit_close);
    FUZZ_CHECK(setup_close_stops(target, 0s) == explicit_close);
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != text.npos;
         at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

struct Fill {
    std::string_view marker;
    std::string_view text;
};

// A page filled with texts that hold no marker (nor a part of one at their ends) keeps no marker
// and shows each text escaped where its marker stood.
void check_page(std::string_view page, std::string_view rendered,
                std::initializer_list<Fill> fills) {
    FUZZ_CHECK(is_valid_utf8(rendered));
    for (const Fill& fill : fills) {
        if (fill.text.find("__") != fill.text.npos || fill.text.starts_with('_') ||
            fill.text.ends_with('_')) {
            return;
        }
    }
    if (count(page, "__VERSION__") > 0)
        FUZZ_CHECK(rendered.find(product::kVersion.text()) != rendered.npos);
    FUZZ_CHECK(count(rendered, "__VERSION__") == 0);
    for (const Fill& fill : fills) {
        FUZZ_CHECK(count(rendered, fill.marker) == 0);
        if (count(page, fill.marker) > 0) {
            FUZZ_CHECK(rendered.find(html_escape_attr(fill.text)) != rendered.npos);
        }
    }
}

InstallRequest check_install_request(std::string_view body) {
    InstallRequest request = parse_install_request(body, kDefaultInstallDir, kDefaultBoardsDir);
    FUZZ_CHECK(request.install_dir ==
               Path::from_text(extract_json_str_field(body, "installDir")
                                   .value_or(std::string(kDefaultInstallDir))));
    FUZZ_CHECK(request.boards_dir ==
               Path::from_text(extract_json_str_field(body, "boardsDir")
                                   .value_or(std::string(kDefaultBoardsDir))));
    auto holds = [&](std::string_view part) { return body.find(part) != body.npos; };
    FUZZ_CHECK(request.desktop == holds("\"desktop\":true"));
    FUZZ_CHECK(request.start_menu == holds("\"startMenu\":true"));
    FUZZ_CHECK(request.launch == holds("\"launch\":true"));
    FUZZ_CHECK(request.start_fresh == holds("\"startFresh\":true"));
    FUZZ_CHECK(request.skip_registry == holds("\"skipRegistry\":true"));
    FUZZ_CHECK(extract_json_str_field(install_failure_body(body), "error") == json_read_back(body));
    return request;
}

// The pure work on a body, checked once for each distinct body of an input: none of it depends
// on anything else, and most connections of an input carry the same body (none at all), which
// would only repeat the same checks.
class BodyChecks {
public:
    // What the body reads as for an install, checked along with the rest of the work on it.
    const InstallRequest& check(std::string_view body) {
        for (const Checked& checked : checked_) {
            if (checked.body == body) return checked.install;
        }
        return checked_.emplace_back(Checked{std::string(body), check_body(body)}).install;
    }

private:
    struct Checked {
        std::string body;
        InstallRequest install;
    };

    static InstallRequest check_body(std::string_view body) {
        FUZZ_CHECK(extract_json_str_field(pick_folder_reply_body(body), "path") ==
                   json_read_back(trim_white_space(body)));
        InstallRequest install = check_install_request(body);
        std::string_view setup_page = kSetupTemplate;
        check_page(
            setup_page,
            render_setup_page(setup_page, install.install_dir.text(), install.boards_dir.text()),
            {{"__INSTALL_DIR__", install.install_dir.text()},
             {"__BOARDS_DIR__", install.boards_dir.text()}});
        std::string_view uninstall_page = kUninstallTemplate;
        check_page(uninstall_page, render_uninstall_page(uninstall_page, install.boards_dir.text()),
                   {{"__BOARDS_DIR__", install.boards_dir.text()}});
        FUZZ_CHECK(uninstall_reply_body(run_request_wipes(body)) ==
                   (body.find("\"wipeDocs\":true") != std::string::npos
                        ? "{\"ok\":true,\"wipeDocs\":true}"
                        : "{\"ok\":true,\"wipeDocs\":false}"));
        return install;
    }

    std::deque<Checked> checked_;  // a deque, so that the references handed out stay valid
};

// The work behind the setup routes, with stand-ins for what reads or changes the machine: the
// request's body stands for what the folder dialog wrote, and an install succeeds at once.
struct SetupStandIn final : SetupWork {
    const ParsedRequest& request;
    Clock::duration age;
    BodyChecks& checks;
    ProposedFolders proposed{std::string(kDefaultInstallDir), std::string(kDefaultBoardsDir)};
    SetupStandIn(const ParsedRequest& request, Clock::duration age, BodyChecks& checks)
        : request(request), age(age), checks(checks) {}

    std::string page() override { return std::string(kPageStandIn); }
    std::span<const char> image() override { return kImageStandIn; }
    std::uint64_t count_boards(std::string_view) override { return 0; }
    std::string pick_folder() override { return request.body; }
    const ProposedFolders& proposed_folders() override { return proposed; }
    InstallAnswer install(const InstallRequest& parsed) override {
        FUZZ_CHECK(parsed == checks.check(request.body));
        return {.failure = std::nullopt, .launched = parsed.launch};
    }
    Clock::duration session_age() override { return age; }
};

struct UninstallStandIn final : UninstallWork {
    std::string page() override { return std::string(kPageStandIn); }
    std::span<const char> image() override { return kImageStandIn; }
    UninstallOutcome uninstall(bool) override { return {}; }
};

// The pure work of both sessions on whatever arrived, whichever route it takes.
void check_route_work(const ParsedRequest& request, BodyChecks& checks) {
    check_route_tables(request.method, request.target);
    check_close_rule(request.target);
    checks.check(request.body);
}

bool same_request(const ParsedRequest& a, const ParsedRequest& b) {
    return a.method == b.method && a.target == b.target && a.body == b.body && a.host == b.host &&
           a.origin == b.origin;
}

// Every accepted connection whose request was answered got exactly one reply, the right kind of
// one, for what the loop had read of it. Unless `all_answered`, the loop ended (stopped, or by its
// idle rule) with connections open, which went unanswered.
void check_replies(const Record& record, bool all_answered) {
    FUZZ_CHECK(record.closed);
    PlannedSource again(record.delivered, {});
    ReadResult expected = read_request(again, kLimits);
    if (!all_answered && record.writes.empty() && record.handled == 0) return;
    switch (expected.status) {
        case ReadStatus::nothing:
            FUZZ_CHECK(record.writes.empty() && record.handled == 0);
            return;
        case ReadStatus::too_large:
            FUZZ_CHECK(record.writes == std::vector<std::string>{std::string(kTooLargeReply)});
            FUZZ_CHECK(record.drains == 1 && record.handled == 0);
            return;
        case ReadStatus::request:
            break;
    }
    FUZZ_CHECK(record.drains == 0);
    if (auto refusal = refuse_foreign_request(expected.request, kPort)) {
        FUZZ_CHECK(record.writes == std::vector<std::string>{std::string(*refusal)});
        FUZZ_CHECK(record.handled == 0);
        return;
    }
    FUZZ_CHECK(record.handled == 1 && record.seen && same_request(*record.seen, expected.request));
    FUZZ_CHECK(record.writes == record.handler_writes);
    // One reply: one write, or the image reply's head and bytes.
    bool image = record.writes.size() == 2 && record.writes[0] == image_reply_head(4) &&
                 record.writes[1] == std::string_view(kImageStandIn, 4);
    FUZZ_CHECK(record.writes.size() == 1 || image);
}

std::vector<std::string_view> split_connections(std::string_view rest) {
    std::vector<std::string_view> segments;
    while (segments.size() < kMaxConnections) {
        std::size_t at = rest.find(kSeparator);
        segments.push_back(rest.substr(0, at));
        if (at == rest.npos) break;
        rest.remove_prefix(at + kSeparator.size());
    }
    return segments;
}

}  // namespace
}  // namespace tessarine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarine;
    using namespace tessarine::fuzz;
    if (size == 0) return 0;
    Control control = read_control(data[0]);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    FakeClock clock{.now = Clock::time_point{} + 1h, .step = control.step};
    StopFlag stop{false};
    FakeListener listener(split_connections(rest), control, clock, stop);
    PagePresence presence;
    ServeOptions options{.idle_rule = control.idle_rule,
                         .start = clock.now,
                         .limits = kLimits,
                         .presence = &presence};
    options.now = [&clock] { return clock.tick(); };
    Clock::time_point start = options.start;

    BodyChecks checks;
    int handled = 0;
    serve_loop(listener, stop, options, [&](const ParsedRequest& request, Responder& out) {
        Record& record = dynamic_cast<FakeConnection&>(out).record();
        ++record.handled;
        record.order = ++handled;
        record.seen = request;
        check_route_work(request, checks);
        Recorder recorder(out, record);
        bool stopped_before = stop.load();
        if (control.uninstall) {
            UninstallStandIn work;
            dispatch_uninstall_request(request, recorder, work, stop, presence);
        } else {
            SetupStandIn work(request, clock.now - start, checks);
            dispatch_setup_request(request, recorder, work, stop, presence);
        }
        record.stopped_here = !stopped_before && stop.load();
    });

    for (const Record& record : listener.records) check_replies(record, listener.ended_empty());
    if (stop.load()) {
        // The request that set the flag was the last one served.
        bool last = false;
        for (const Record& record : listener.records) {
            if (record.stopped_here) last = record.order == handled;
        }
        FUZZ_CHECK(last);
    } else if (!listener.ended_empty()) {
        // Only the idle rule ends the loop early, and only once both of its periods are over.
        FUZZ_CHECK(control.idle_rule);
        FUZZ_CHECK(clock.now - start > kIdleAfterStart);
        for (const Record& record : listener.records) {
            if (record.handled > 0 || !record.writes.empty()) {
                FUZZ_CHECK(clock.now - record.closed_at > presence.quiet_limit());
            }
        }
    }
    return 0;
}
