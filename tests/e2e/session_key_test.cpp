// The session key: only a request that carries it reaches a page's routes. Each session that shows
// a page is asked every route with no key, with another key of the same length, with the key in
// its header and with the key in its query; the refused requests change nothing and end nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "support/harness.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

constexpr std::string_view kForbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

struct Route {
    std::string method;
    std::string target;
    std::string body;
    bool changes = false;  // asked only without the key: it would change the machine
};

enum class KeyForm { none, other, header, query };

std::string name_of(KeyForm form) {
    switch (form) {
        case KeyForm::none:
            return "no key";
        case KeyForm::other:
            return "another key";
        case KeyForm::header:
            return "the key in the header";
        case KeyForm::query:
            return "the key in the query";
    }
    return "";
}

// The reply to `route` asked with the key in `form`.
std::string ask(const PageAddress& page, const Route& route, KeyForm form) {
    switch (form) {
        case KeyForm::none:
            return talk(page.port, request(route.method, route.target, route.body)).value_or("");
        case KeyForm::other: {
            PageAddress other = page;
            other.key[0] = other.key[0] == 'A' ? 'B' : 'A';
            return talk(other, request(route.method, route.target, route.body)).value_or("");
        }
        case KeyForm::header:
            return talk(page, request(route.method, route.target, route.body)).value_or("");
        case KeyForm::query: {
            const char joint = route.target.find('?') == std::string::npos ? '?' : '&';
            return talk(page.port, request(route.method, route.target + joint + "key=" + page.key,
                                           route.body))
                .value_or("");
        }
    }
    return "";
}

// Asks every route in every form; the routes that change the machine only without the key.
void expect_only_the_key_opens(const PageAddress& page, const std::vector<Route>& routes) {
    for (const Route& route : routes) {
        for (KeyForm form : {KeyForm::none, KeyForm::other, KeyForm::header, KeyForm::query}) {
            const bool keyed = form == KeyForm::header || form == KeyForm::query;
            if (route.changes && keyed) continue;
            SCOPED_TRACE(route.method + " " + route.target + ", " + name_of(form));
            const std::string reply = ask(page, route, form);
            if (route.target == "/tessarine_icon.png") {
                EXPECT_EQ(reply_status(reply), 200) << "the product image stays open";
            } else if (keyed) {
                EXPECT_EQ(reply_status(reply), 200) << reply.substr(0, 200);
            } else {
                EXPECT_EQ(reply, kForbidden);
            }
        }
    }
}

// The page the session's Edge start was given, once it started.
std::optional<PageAddress> started_page(const Sandbox& sandbox) {
    auto edge = wait_for_edge_start(sandbox.edge_log(), 20s);
    return edge ? app_address(*edge) : std::nullopt;
}

TEST(SessionKey, OnlyTheKeyOpensEitherSessionsRoutes) {
    Sandbox setup_sandbox("session-key-setup");
    auto setup = Process::start(tessarine_exe(), {}, setup_sandbox.environment());
    ASSERT_TRUE(setup);
    const std::optional<PageAddress> setup_page = started_page(setup_sandbox);
    ASSERT_TRUE(setup_page);

    Sandbox uninstall_sandbox("session-key-uninstall");
    const fs::path program = install_program(uninstall_sandbox);
    auto uninstall = Process::start(program, {L"--uninstall"}, uninstall_sandbox.environment());
    ASSERT_TRUE(uninstall);
    const std::optional<PageAddress> uninstall_page = started_page(uninstall_sandbox);
    ASSERT_TRUE(uninstall_page);

    for (const PageAddress* page : {&*setup_page, &*uninstall_page}) {
        EXPECT_GE(page->key.size(), 22u);
    }
    EXPECT_NE(setup_page->key, uninstall_page->key);

    const fs::path install_dir = setup_sandbox.root / "installed";
    const std::string install_body = R"({"installDir":)" + json_string(narrow(install_dir.native())) + "}";
    expect_only_the_key_opens(
        *setup_page,
        {{"GET", "/", ""},
         {"GET", "/tessarine_icon.png", ""},
         {"POST", "/api/setup/scan", R"({"path":"C:\\"})"},
         {"GET", "/api/setup/heartbeat", ""},
         {"POST", "/api/setup/install", install_body, true},
         {"POST", "/api/setup/close?explicit=1", "", true}});
    expect_only_the_key_opens(*uninstall_page,
                              {{"GET", "/", ""},
                               {"GET", "/tessarine_icon.png", ""},
                               {"GET", "/api/uninstall/heartbeat", ""},
                               {"POST", "/api/uninstall/run", R"({"wipeDocs":true})", true},
                               {"POST", "/api/uninstall/close", "", true}});

    // Neither session heard anything from the refused requests: both run on, nothing was made or
    // removed.
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(setup->running());
    EXPECT_TRUE(uninstall->running());
    EXPECT_FALSE(fs::exists(install_dir));
    EXPECT_TRUE(fs::exists(program));
    EXPECT_TRUE(fs::exists(program.parent_path() / "Tessarine.ico"));

    EXPECT_EQ(reply_status(ask(*setup_page, {"POST", "/api/setup/close?explicit=1", ""},
                               KeyForm::query)),
              200);
    EXPECT_EQ(reply_status(ask(*uninstall_page, {"POST", "/api/uninstall/close", ""},
                               KeyForm::header)),
              200);
    EXPECT_EQ(setup->wait(10s), 0u);
    EXPECT_EQ(uninstall->wait(10s), 0u);
    EXPECT_TRUE(fs::exists(program)) << "closed without an uninstall";
}

}  // namespace
}  // namespace tessarine::test
