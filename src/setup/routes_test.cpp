#include "setup/routes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tessarine {
namespace {

using namespace std::chrono_literals;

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
        EXPECT_STREQ(name_of(route_setup_request(c.method, c.target)), name_of(c.route));
    }
}

TEST(SetupCloseStops, ExplicitAlwaysElseOnlyAfterThreeSeconds) {
    struct Case {
        const char* target;
        std::chrono::steady_clock::duration since_start;
        bool stops;
    };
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
        SCOPED_TRACE(std::string(c.target) + " after " + std::to_string(c.since_start.count()));
        EXPECT_EQ(setup_close_stops(c.target, c.since_start), c.stops);
    }
}

TEST(RenderSetupPage, FillsTheMarkersWithEscapedFolders) {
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

}  // namespace
}  // namespace tessarine
