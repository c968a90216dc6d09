// render_pages: writes both pages, filled as the sessions fill them, in every language the program
// has, for the page tests that go through all languages and themes without a session each:
//   render_pages.exe FOLDER   ->   FOLDER\TAG-setup.html, FOLDER\TAG-uninstall.html,
//                                  FOLDER\TAG-error.txt, FOLDER\tags.txt
// The folder values are a typical user's; the error is the install's sentence for a boards folder
// that is not a full path, the longest the page shows.

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/embedded.h"
#include "assets/texts.h"
#include "page/page_text.h"
#include "setup/install_request.h"
#include "setup/routes.h"
#include "uninstall/routes.h"

int wmain(int argc, wchar_t** argv) {
    using namespace tessarine;
    if (argc != 2) return 2;
    const std::wstring folder = argv[1];
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
        out << text;
        return static_cast<bool>(out);
    };
    std::string tags;
    const auto languages = assets::language_tags();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const auto language = static_cast<assets::Language>(i);
        const std::string tag(languages[i]);
        tags += tag + "\n";
        const bool written =
            write(tag + "-setup.html",
                  render_setup_page(localize_page(assets::setup_page(), language),
                                    "C:\\Users\\Ana\\AppData\\Local\\Programs\\Tessarine",
                                    "C:\\Users\\Ana\\Documents\\Tessarine")) &&
            write(tag + "-uninstall.html",
                  render_uninstall_page(localize_page(assets::uninstall_page(), language),
                                        "C:\\Users\\Ana\\Documents\\Tessarine")) &&
            write(tag + "-error.txt",
                  folder_text_problem(FolderField::boards, "Documents\\Tessarine", language).value_or(""));
        if (!written) return 1;
    }
    return write("tags.txt", tags) ? 0 : 1;
}
