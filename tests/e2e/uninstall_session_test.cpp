// The uninstall page session up to, but not including, an uninstall: its window, its page, its
// route table and its ending. Nothing here touches the registry; the run route is tested in the
// isolated uninstall tests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "assets/embedded.h"
#include "support/harness.h"
#include "support/uninstall_fixture.h"

namespace tessarine::test {
namespace {

using testing::Contains;
using testing::IsEmpty;

// Each test starts the real program with `--uninstall`, reads the port and key of its page from
// the recorded Edge arguments, and then plays the browser itself by sending raw requests to that
// address. Replies from the small routes are compared byte for byte with the fixed texts below, so
// a changed header fails as surely as a changed body. The fixture's start() has to succeed before
// send() has an address to talk to. A test ends its session through a close route and then waits
// for exit status 0.
constexpr std::string_view kFixedJson =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: "
    "close\r\n\r\n{}";
// Same body as kFixedJson but without a Content-Type line, so a comparison also tells which of the
// two kinds of route answered.
constexpr std::string_view kFixedClose =
    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
constexpr std::string_view kFixed404 = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// The ASSERTs in start() leave only start() itself, so tests wrap the call in
// ASSERT_NO_FATAL_FAILURE; otherwise they would go on with an empty page_. Members are destroyed
// in reverse order, so session_ goes before the sandbox its process runs in.
class UninstallSession : public testing::Test {
protected:
    // Starts `program --uninstall extra...` in the sandbox and waits for its Edge start.
    void start(const fs::path& program, std::vector<std::wstring> extra = {}) {
        std::vector<std::wstring> arguments{L"--uninstall"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto process = Process::start(program, arguments, sandbox_.environment());
        ASSERT_TRUE(process);
        session_ = std::move(*process);
        auto edge = wait_for_edge_start(sandbox_.edge_log(), 20s);
        ASSERT_TRUE(edge) << "no Edge start";
        edge_arguments_ = *edge;
        auto page = app_address(*edge);
        ASSERT_TRUE(page) << testing::PrintToString(*edge);
        page_ = *page;
    }
    std::string send(std::string_view bytes) {
        // A failed connection becomes a text that equals no reply, so it shows up as an ordinary
        // mismatch in the calling test.
        return talk(page_, bytes).value_or("<no connection>");
    }

    Sandbox sandbox_{"uninstall-session"};
    Process session_;
    std::vector<std::string> edge_arguments_;
    PageAddress page_;
};

TEST_F(UninstallSession, ShowsTheRecordedBoardsFolderAndClosesAtOnce) {
    // Written before the start so that the session finds it. After JSON decoding the folder is
    // D:\Boards & "Co" <x> __VERSION__, which holds characters HTML must escape and a text shaped
    // like a page marker.
    write_file(sandbox_.settings_file(),
               R"({"storageRoot":"D:\\Boards & \"Co\" <x> __VERSION__"})");
    fs::path program = sandbox_.root / "bin" / "Tessarine.exe";
    copy_program(program);
    ASSERT_NO_FATAL_FAILURE(start(program));

    EXPECT_THAT(edge_arguments_, Contains("--window-size=540,520"));
    EXPECT_THAT(edge_arguments_, Contains("--app=http://127.0.0.1:" + std::to_string(page_.port) +
                                          "/?key=" + page_.key));

    std::string page = send(request("GET", "/"));
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"))
        << page.substr(0, 200);
    std::string body = reply_body(page);
    // The length must count the body's bytes as sent; the closing line break keeps a longer number
    // with the same first digits from matching.
    EXPECT_NE(page.find("Content-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos);
    EXPECT_NE(body.find(">D:\\Boards &amp; &quot;Co&quot; &lt;x&gt; __VERSION__<"),
              std::string::npos)
        << "the folder is escaped, and a marker inside it stays";
    EXPECT_NE(body.find("v1.0.0"), std::string::npos);
    EXPECT_EQ(body.find("__BOARDS_DIR__"), std::string::npos);

    std::string image = send(request("GET", "/tessarine_icon.png"));
    EXPECT_EQ(reply_status(image), 200);
    EXPECT_EQ(reply_body(image).size(), assets::product_image().size());

    // A bare close a moment after start ends the session: there is no grace period here.
    EXPECT_EQ(send(request("POST", "/api/uninstall/close")), kFixedClose);
    EXPECT_EQ(session_.wait(5s), 0u);
    EXPECT_TRUE(fs::exists(program));
}

TEST_F(UninstallSession, CancelLeavesTheInstallationInPlace) {
    fs::path program = install_program(sandbox_);
    // `kept` gathers everything that has to outlive a cancelled session: the product's traces, the
    // neighbours, the default boards and the three program files.
    std::vector<fs::path> kept = lay_out_product_traces(sandbox_);
    for (const auto& list : {lay_out_neighbours(sandbox_), lay_out_default_boards(sandbox_)}) {
        kept.insert(kept.end(), list.begin(), list.end());
    }
    for (const char* name : {"Tessarine.exe", "Tessarine.ico", "WebView2Loader.dll"}) {
        kept.push_back(program.parent_path() / name);
    }
    ASSERT_NO_FATAL_FAILURE(start(program));

    struct Case {
        std::string_view method, target, reply;
    };
    // Near misses of the run route: another method, a query, an extra letter and another case all
    // give 404. The heartbeat route is looser, matching by prefix and with either method, so
    // "heartbeatX" and "heartbeat?t=1" are answered while the shorter "heart" is not.
    const Case cases[] = {
        {"GET", "/api/uninstall/run", kFixed404},
        {"POST", "/api/uninstall/run?x=1", kFixed404},
        {"POST", "/api/uninstall/runs", kFixed404},
        {"POST", "/API/uninstall/run", kFixed404},
        {"POST", "/api/uninstall/heartbeatX", kFixedJson},
        {"GET", "/api/uninstall/heartbeat?t=1", kFixedJson},
        {"GET", "/api/uninstall/heart", kFixed404},
        {"GET", "/?v=1", kFixed404},
        {"POST", "/", kFixed404},
        {"GET", "/tessarine_icon.png?v=2", kFixed404},
        {"GET", "/api/setup/close?explicit=1", kFixed404},
    };
    for (const Case& c : cases) {
        // The POST cases carry a body asking for a wipe, so a near miss that did start a run would
        // show in the check for missing files after the loop.
        EXPECT_EQ(
            send(request(c.method, c.target, c.method == "POST" ? R"({"wipeDocs":true})" : "")),
            c.reply)
            << c.method << " " << c.target;
    }
    EXPECT_THAT(missing(kept), IsEmpty()) << "nothing is removed before a run";

    // Close matches by prefix too, and by GET: "closed" ends the session.
    EXPECT_EQ(send(request("GET", "/api/uninstall/closed")), kFixedClose);
    EXPECT_EQ(session_.wait(5s), 0u);
    // A self-removal would have deleted the program about two seconds after the exit.
    std::this_thread::sleep_for(3500ms);
    EXPECT_THAT(missing(kept), IsEmpty());
    EXPECT_FALSE(fs::exists(sandbox_.powershell_log())) << "no other instance is stopped";
}

TEST_F(UninstallSession, PortFileOptionDoesNotApplyToIt) {
    fs::path program = sandbox_.root / "bin" / "Tessarine.exe";
    copy_program(program);
    fs::path port_file = sandbox_.root / "port.txt";
    // start() already insists on an Edge start, so the test stops here if the option keeps the
    // window from opening.
    ASSERT_NO_FATAL_FAILURE(start(program, {L"--setup-no-browser", port_file.native()}));

    EXPECT_THAT(edge_arguments_, Contains("--window-size=540,520"))
        << "the uninstall page, in its window";
    EXPECT_EQ(send(request("GET", "/api/uninstall/heartbeat")), kFixedJson);
    EXPECT_EQ(send(request("GET", "/api/uninstall/close")), kFixedClose);
    EXPECT_EQ(session_.wait(5s), 0u);
    EXPECT_FALSE(fs::exists(port_file));
}

}  // namespace
}  // namespace tessarine::test
