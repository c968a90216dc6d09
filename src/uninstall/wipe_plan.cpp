#include "uninstall/wipe_plan.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "storage/text.h"

namespace tessarine {

namespace {

// A path broken into a root key and case-folded parts. `root` is empty for a relative path,
// "\" for a path rooted on the current drive, "c:" for a drive, "\\server\share" (folded) for a
// network share.
struct LexicalPath {
    std::string root;
    std::vector<std::string> parts;
};

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::string fold(std::wstring_view text) { return to_lower_unicode(utf8_from_wide(text)); }

// Splits `text` at separators, skipping empty pieces.
std::vector<std::wstring_view> split(std::wstring_view text) {
    std::vector<std::wstring_view> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_separator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_separator(text[i])) ++i;
        if (i > start) pieces.push_back(text.substr(start, i - start));
    }
    return pieces;
}

LexicalPath parse(std::wstring_view text) {
    LexicalPath path;
    // Look through the verbatim and device prefixes; they only switch off Windows' own
    // normalisation, which here makes paths compare equal more often, never less.
    for (std::wstring_view prefix : {L"\\\\?\\", L"\\\\.\\", L"//?/", L"//./"}) {
        if (text.starts_with(prefix)) {
            text.remove_prefix(prefix.size());
            if (text.size() >= 4 && fold(text.substr(0, 3)) == "unc" && is_separator(text[3])) {
                text.remove_prefix(3);  // Leaves "\server\share...", made a UNC path below.
                path.root = "\\\\";
            }
            break;
        }
    }

    std::vector<std::wstring_view> pieces;
    if (!path.root.empty() ||
        (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1]))) {
        pieces = split(text);
        path.root = "\\\\";
        for (std::size_t i = 0; i < 2 && !pieces.empty(); ++i) {
            if (i > 0) path.root += "\\";
            path.root += fold(pieces.front());
            pieces.erase(pieces.begin());
        }
    } else if (text.size() >= 2 && text[1] == L':' &&
               ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'))) {
        path.root = fold(text.substr(0, 2));
        pieces = split(text.substr(2));
    } else {
        if (!text.empty() && is_separator(text[0])) path.root = "\\";
        pieces = split(text);
    }

    for (std::wstring_view piece : pieces) {
        if (piece == L".") continue;
        if (piece == L"..") {
            if (!path.parts.empty() && path.parts.back() != "..") {
                path.parts.pop_back();
            } else if (path.root.empty()) {
                path.parts.emplace_back("..");  // A relative path may start above itself.
            }
            continue;
        }
        std::wstring_view trimmed = piece;
        while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' ')) {
            trimmed.remove_suffix(1);
        }
        path.parts.push_back(fold(trimmed.empty() ? piece : trimmed));
    }
    return path;
}

bool same_root(const LexicalPath& a, const LexicalPath& b) {
    if (a.root == b.root) return true;
    // "\x" lies on the current drive, which is taken to be the other path's drive.
    auto is_drive = [](const std::string& root) { return root.size() == 2 && root[1] == ':'; };
    return (a.root == "\\" && is_drive(b.root)) || (b.root == "\\" && is_drive(a.root));
}

}  // namespace

bool is_shared_boards_folder(std::wstring_view boards, std::wstring_view home) {
    const LexicalPath b = parse(boards);
    // A root, or a relative path that names the working directory itself.
    if (b.parts.empty()) return true;

    const LexicalPath h = parse(home);
    if (h.root.empty() && h.parts.empty()) return false;
    if (!same_root(b, h)) return false;

    // The home folder or one of its ancestors.
    if (b.parts.size() <= h.parts.size()) {
        return std::equal(b.parts.begin(), b.parts.end(), h.parts.begin());
    }
    // One of the home folder's own library folders.
    static constexpr std::array<std::string_view, 6> kLibraries = {
        "desktop", "documents", "downloads", "music", "pictures", "videos"};
    return b.parts.size() == h.parts.size() + 1 &&
           std::equal(h.parts.begin(), h.parts.end(), b.parts.begin()) &&
           std::ranges::find(kLibraries, b.parts.back()) != kLibraries.end();
}

bool is_board_file_name(std::string_view utf8_name) {
    const std::size_t dot = utf8_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return utf8_name.substr(dot + 1) == "tessarine";
}

}  // namespace tessarine
