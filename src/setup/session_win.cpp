#include "setup/session.h"


#include "assets/embedded.h"
#include "host/app_window.h"
#include "host/socket.h"
#include "host/system.h"
#include "main/course.h"
#include "server/serve_loop.h"
#include "setup/board_scan.h"
#include "setup/folder_picker.h"
#include "setup/install.h"
#include "setup/routes.h"
#include "storage/locations.h"
#include "storage/path_text.h"

namespace tessarine {
namespace {

struct SetupSession final : SetupWork {
    std::string boards_dir_text;
    std::string install_dir_text;
    InstallContext install_context;
    Clock::time_point start;
    StopFlag stop{false};

    std::string page() override {
        return render_setup_page(assets::setup_page(), install_dir_text, boards_dir_text);
    }
    std::span<const char> image() override { return assets::product_image(); }
    std::string scan(std::string_view body) override { return scan_reply_body(body); }
    std::string pick_folder() override { return tessarine::pick_folder(); }
    std::string install(std::string_view body) override {
        return run_install(parse_install_request(body, install_dir_text, boards_dir_text),
                           install_context);
    }
    Clock::duration session_age() override { return Clock::now() - start; }
};

}  // namespace

void run_native_install_cli() {
    SetupSession session;
    std::optional<std::string> recorded = read_custom_storage_root();
    std::filesystem::path boards = recorded ? path_from_text(*recorded) : get_default_root_dir();

    std::optional<std::filesystem::path> program = host::running_program_path();
    std::optional<std::wstring> localappdata = host::environment_variable(L"LOCALAPPDATA");
    std::optional<std::wstring> appdata = host::environment_variable(L"APPDATA");
    if (!program || !localappdata || !appdata) return;
    session.install_context = {*program, *appdata};
    session.install_dir_text =
        path_text(std::filesystem::path(*localappdata) / L"Programs" / L"Tessarine");
    session.boards_dir_text = path_text(boards);

    std::unique_ptr<Listener> listener = host::bind_loopback_listener();
    if (!listener) return;
    std::string address = "http://127.0.0.1:" + std::to_string(listener->port()) + "/";

    std::vector<std::string> arguments = host::argument_list();
    std::optional<std::string> port_file = port_file_argument(arguments);
    if (port_file) {
        write_file_bytes(path_from_text(*port_file), std::to_string(listener->port()));
    } else {
        host::show_in_app_window(address, "--window-size=560,640");
    }

    session.start = Clock::now();
    ServeOptions options{.idle_rule = !port_file, .start = session.start};
    serve_loop(*listener, session.stop, options,
               [&](const ParsedRequest& request, Responder& out) {
                   dispatch_setup_request(request, out, session, session.stop);
               });
}

}  // namespace tessarine
