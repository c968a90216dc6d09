/*
 * Checks the setup routes from two sides. Tables pin the pure helpers, which are the route choice,
 * the close rule, the page filling and the JSON bodies, at their edge cases. The scan and install
 * routes then run through the real dispatch, with RecordingWork in place of the machine and
 * Written collecting the reply, so a test can compare both what the work was given and what the
 * page receives.
 */
#include "setup/routes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using namespace std::chrono_literals;

// Gives a failed comparison a readable name instead of a number. The switch has no default, so a
// compiler can warn when a new route is not listed; the last return serves values outside the
// enum.
const char* name_of(SetupRoute route) {
    switch (route) {
        case SetupRoute::page:
            return "page";
        case SetupRoute::icon:
            return "icon";
        case SetupRoute::scan:
            return "scan";
        case SetupRoute::pick_folder:
            return "pick_folder";
        case SetupRoute::install:
            return "install";
        case SetupRoute::heartbeat:
            return "heartbeat";
        case SetupRoute::close:
            return "close";
        case SetupRoute::not_found:
            return "not_found";
    }
    return "?";
}

TEST(RouteSetupRequest, Table) {
    struct Case {
        const char* method;
        const char* target;
        SetupRoute route;
    };
    using enum SetupRoute;
    // The enumerators are in scope by name here, so each row reads as method, target and expected
    // route.
    const Case cases[] = {
        {"GET", "/", page},
        {"GET", "/tessarine_icon.png", icon},
        {"POST", "/api/setup/scan", scan},
        {"POST", "/api/setup/pick-folder", pick_folder},
        {"POST", "/api/setup/install", install},
        // The heartbeat and close prefixes take any method and anything after them.
        {"GET", "/api/setup/heartbeat", heartbeat},
        {"POST", "/api/setup/heartbeat", heartbeat},
        {"DELETE", "/api/setup/heartbeat?t=1", heartbeat},
        {"GET", "/api/setup/heartbeatX", heartbeat},
        {"POST", "/api/setup/close", close},
        {"GET", "/api/setup/close?explicit=1", close},
        {"GET", "/api/setup/closeX", close},
        {"GET", "/api/setup/heart", not_found},
        {"GET", "/api/setup/clos", not_found},
        {"GET", "/api/setup/Heartbeat", not_found},
        // A wrong method falls through to 404, never 405.
        {"POST", "/", not_found},
        {"GET", "/api/setup/scan", not_found},
        {"GET", "/api/setup/install", not_found},
        {"GET", "/api/setup/pick-folder", not_found},
        {"POST", "/tessarine_icon.png", not_found},
        {"HEAD", "/", not_found},
        {"get", "/", not_found},
        {"post", "/api/setup/install", not_found},
        // A query string, a trailing slash or another case defeats the exact targets.
        {"GET", "/?x=1", not_found},
        {"GET", "/tessarine_icon.png?v=1", not_found},
        {"POST", "/api/setup/install?x=1", not_found},
        {"POST", "/api/setup/scan/", not_found},
        {"POST", "/API/setup/scan", not_found},
        {"GET", "//", not_found},
        {"GET", "", not_found},
        {"GET", "/api/uninstall/heartbeat", not_found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.target);
        // Compares the characters of the two names; EXPECT_EQ on them would compare pointers.
        EXPECT_STREQ(name_of(route_setup_request(c.method, c.target)), name_of(c.route));
    }
}

TEST(SetupCloseStops, ExplicitAlwaysElseOnlyAfterThreeSeconds) {
    struct Case {
        const char* target;
        std::chrono::steady_clock::duration since_start;
        bool stops;
    };
    // The rows mix seconds and nanoseconds. 3s + 1ns has nanosecond precision and converts only
    // because the clock's duration is at least that fine: chrono refuses an integer conversion
    // that would lose something.
    const Case cases[] = {
        {"/api/setup/close?explicit=1", 0s, true},
        {"/api/setup/close?x=2&explicit=1", 0s, true},
        {"/api/setup/close/explicit=1", 1s, true},   // anywhere in the target, path included
        {"/api/setup/close?explicit=10", 0s, true},  // a plain substring test
        {"/api/setup/close?explicit=0", 2s, false},
        {"/api/setup/close?Explicit=1", 2s, false},
        {"/api/setup/close", 0s, false},
        {"/api/setup/close", 2s, false},
        {"/api/setup/close", 3s, false},  // exactly three seconds is not enough
        {"/api/setup/close", 3s + 1ns, true},
        {"/api/setup/close", 4s, true},
        {"/api/setup/close?explicit=0", 4s, true},
    };
    for (const Case& c : cases) {
        // The number in the trace is in the clock's own ticks, not in seconds.
        SCOPED_TRACE(std::string(c.target) + " after " + std::to_string(c.since_start.count()));
        EXPECT_EQ(setup_close_stops(c.target, c.since_start), c.stops);
    }
}

TEST(RenderSetupPage, FillsTheMarkersWithEscapedFolders) {
    // The version marker appears twice to show that every occurrence is filled. The expected text
    // spells out 1.0.0, so it has to change along with the product version. Backslashes pass
    // through unescaped; the ampersand, quotes and angle brackets do not.
    EXPECT_EQ(render_setup_page("<p>v__VERSION__ (__VERSION__)</p>"
                                "<input value=\"__INSTALL_DIR__\"><input value=\"__BOARDS_DIR__\">",
                                "C:\\L\\Programs\\Tessarine", "D:\\Tom & \"Jerry\" <b>"),
              "<p>v1.0.0 (1.0.0)</p><input value=\"C:\\L\\Programs\\Tessarine\">"
              "<input value=\"D:\\Tom &amp; &quot;Jerry&quot; &lt;b&gt;\">");
}

TEST(RenderSetupPage, RunsItsThreePassesInOrderOverTheWholePage) {
    struct Case {
        const char* install;
        const char* boards;
        const char* page;  // of the template "[__INSTALL_DIR__][__BOARDS_DIR__]"
    };
    // In the first row the second pass gives "[C:\__BOARDS_DIR__][__BOARDS_DIR__]", and the third
    // then fills both places with the escaped boards folder. The other rows put a marker where no
    // later pass will look for it.
    const Case cases[] = {
        // The third pass sees the install folder text that the second put in.
        {"C:\\__BOARDS_DIR__", "D:\\B&", "[C:\\D:\\B&amp;][D:\\B&amp;]"},
        // The version was filled before the folders went in; the inserted boards folder is not
        // scanned again.
        {"C:\\__VERSION__", "D:\\__VERSION__", "[C:\\__VERSION__][D:\\__VERSION__]"},
        {"C:\\x", "D:\\__INSTALL_DIR__", "[C:\\x][D:\\__INSTALL_DIR__]"},
        {"C:\\x", "D:\\__BOARDS_DIR__", "[C:\\x][D:\\__BOARDS_DIR__]"},
        {"", "", "[][]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.install) + " | " + c.boards);
        EXPECT_EQ(render_setup_page("[__INSTALL_DIR__][__BOARDS_DIR__]", c.install, c.boards),
                  c.page);
    }
}

TEST(InstallBodies, FollowTheirTemplates) {
    // Leaves out the second argument, whose default is empty, so no "missing" field may appear.
    EXPECT_EQ(install_success_body(true), R"({"ok":true,"launched":true})");
    EXPECT_EQ(install_success_body(false), R"({"ok":true,"launched":false})");
    EXPECT_EQ(install_success_body(false, "the \"desktop\" shortcut"),
              R"({"ok":true,"launched":false,"missing":"the \"desktop\" shortcut"})");
    // The raw string needs its own delimiter x because the message ends in a parenthesis followed
    // by a quote, which would close a plain one.
    EXPECT_EQ(install_failure_body("Access is denied. (os error 5)"),
              R"x({"ok":false,"error":"Access is denied. (os error 5)"})x");
    // The input holds a real carriage return and line feed; the expected raw string holds them as
    // backslash escapes, four characters in all.
    EXPECT_EQ(install_failure_body("a \"b\" \\ c\r\n"),
              R"({"ok":false,"error":"a \"b\" \\ c\r\n"})");
}

// The work behind the routes with nothing behind it: it records what the routes hand it.
struct RecordingWork final : SetupWork {
    std::vector<std::string> counted;  // the folder texts the scan route asked about
    // Stays empty until the install route calls, and then holds the latest request only.
    std::optional<InstallRequest> installed;
    // Set by a test before the request; the install route's reply is built from it.
    InstallAnswer outcome;
    ProposedFolders proposed{"C:\\L\\Programs\\Tessarine", "C:\\Users\\u\\Documents\\Tessarine"};

    std::string page() override { return "<p>page</p>"; }
    std::span<const char> image() override { return {}; }
    std::uint64_t count_boards(std::string_view folder_text) override {
        // Stores its own copy of the text, since the view need not outlive the request.
        counted.emplace_back(folder_text);
        // Any number but 0 would do: the route itself answers 0 when it does not ask.
        return 7;
    }
    std::string pick_folder() override { return ""; }
    const ProposedFolders& proposed_folders() override { return proposed; }
    InstallAnswer install(const InstallRequest& request) override {
        installed = request;
        return outcome;
    }
    // An age of zero, so a close without the explicit marker would not stop the session.
    Clock::duration session_age() override { return {}; }
};

// Appends each write, so a reply sent in several pieces still compares as one string.
struct Written final : Responder {
    std::string bytes;
    void write(std::string_view more) override { bytes.append(more); }
};

// Sends one POST through the dispatch and returns all the bytes written. The stop flag and the
// presence are new for each call and dropped at its end, so this helper shows replies and calls to
// the work, not whether the session would stop.
std::string reply_to(SetupWork& work, std::string_view target, std::string_view body) {
    ParsedRequest request;
    request.method = "POST";
    request.target = target;
    request.body = body;
    Written out;
    StopFlag stop{false};
    PagePresence presence;
    dispatch_setup_request(request, out, work, stop, presence);
    return out.bytes;
}

TEST(ScanRoute, CountsOnlyInANonEmptyPathStringTakenVerbatim) {
    // An empty path is never taken as the working folder: nothing is counted.
    for (std::string body :
         {"", "{}", R"({"path":""})", R"({"path":5})", R"({"path":null})", R"({"folder":"."})"}) {
        SCOPED_TRACE(body);
        // New for each body, so an entry in counted can only come from that request.
        RecordingWork work;
        EXPECT_EQ(reply_to(work, "/api/setup/scan", body), json_reply(R"({"count":0})"));
        // The reply alone would not prove this: the work must not have been asked at all.
        EXPECT_TRUE(work.counted.empty());
    }
    RecordingWork work;
    EXPECT_EQ(reply_to(work, "/api/setup/scan", R"({"path":"."})"), json_reply(R"({"count":7})"));
    // Surrounding spaces and trailing separators stay: the folder text is the page's.
    EXPECT_EQ(reply_to(work, "/api/setup/scan", R"({"path":" D:\\B\\/"})"),
              json_reply(R"({"count":7})"));
    // Both requests went to the same work, so the texts stand in the order they were sent.
    EXPECT_EQ(work.counted, (std::vector<std::string>{".", " D:\\B\\/"}));
    EXPECT_EQ(scan_reply_body(0), R"({"count":0})");
    // The largest 64-bit unsigned value, written in full as a plain JSON number.
    EXPECT_EQ(scan_reply_body(18446744073709551615u), R"({"count":18446744073709551615})");
}

TEST(InstallRoute, ReadsTheBodyWithTheProposedFoldersAndRepliesByTheOutcome) {
    RecordingWork work;
    // The reply's launched value comes from this outcome, while the request's own launch flag is
    // checked separately below.
    work.outcome = {.failure = std::nullopt, .launched = true};
    EXPECT_EQ(reply_to(work, "/api/setup/install", R"({"boardsDir":"E:\\B","launch":true})"),
              json_reply(R"({"ok":true,"launched":true})"));
    ASSERT_TRUE(work.installed);
    // The body names only a boards folder, so the install folder is the proposed one and the
    // boards folder is the page's.
    EXPECT_EQ(work.installed->install_dir.text(), work.proposed.install_dir);
    EXPECT_EQ(work.installed->boards_dir.text(), "E:\\B");
    EXPECT_TRUE(work.installed->launch);

    // launched stays true on purpose in this row: a failure must still give the error reply,
    // without a launched field.
    work.outcome = {.failure = "Access is denied. (os error 5)", .launched = true};
    EXPECT_EQ(reply_to(work, "/api/setup/install", "{}"),
              json_error_reply(R"x({"ok":false,"error":"Access is denied. (os error 5)"})x"));
    // The second request replaced the first in the recording; its empty object has no boards
    // folder, so the proposed one is taken.
    EXPECT_EQ(work.installed->boards_dir.text(), work.proposed.boards_dir);
}

}  // namespace
}  // namespace tessarine
