/*
 * Looks up a text by language and key in a table built on first use. The table splits the embedded
 * lines into views, copying no text, and relies on `text_lines` keeping its bytes in place.
 */
#include <array>
#include <string>

#include "assets/embedded.h"
#include "assets/texts.h"

namespace tessarine::assets {
namespace {

using Table = std::array<std::string_view, kLanguageCount * kTextCount>;

// The texts of every language, one a line (cmake/build_texts.cmake), as views of that line.
const Table& table() {
    static const Table texts = [] {
        const std::string_view lines = text_lines();
        Table table{};
        std::size_t begin = 0;
        for (std::string_view& text : table) {
            const std::size_t end = lines.find('\n', begin);
            if (end == std::string_view::npos) damaged_image();
            text = lines.substr(begin, end - begin);
            begin = end + 1;
        }
        // Too few lines end the program in the loop, too many here; the last line needs its
        // newline too.
        if (begin != lines.size()) damaged_image();
        return table;
    }();
    return texts;
}

}  // namespace

std::string_view text(Language language, Text key) {
    // All texts of one language stand together: with 10 keys, key 3 of language 2 would be entry
    // 23.
    return table()[static_cast<std::size_t>(language) * kTextCount + static_cast<std::size_t>(key)];
}

}  // namespace tessarine::assets
