#include "uninstall/wipe_plan.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/windows_path.h"

namespace tessarine {

namespace {

// The root with a drive's two forms taken as one: "C:x" and "C:\x" both lie on drive C.
bool is_drive(const WindowsPath& path) {
    return path.root == PathRoot::drive || path.root == PathRoot::drive_relative;
}

bool same_root(const WindowsPath& a, const WindowsPath& b) {
    if (is_drive(a) && is_drive(b)) return a.volume == b.volume;
    // "\x" lies on the current drive, which is taken to be the other path's drive.
    if (a.root == PathRoot::current_drive && is_drive(b)) return true;
    if (b.root == PathRoot::current_drive && is_drive(a)) return true;
    return a.root == b.root && a.volume == b.volume;
}

}  // namespace

bool is_shared_boards_folder(std::wstring_view boards, std::wstring_view home) {
    const WindowsPath b = parse_windows_path(boards, LetterCase::ignore);
    // A root, or a relative path that names the working directory itself.
    if (b.names.empty()) return true;

    const WindowsPath h = parse_windows_path(home, LetterCase::ignore);
    if (h.root == PathRoot::relative && h.names.empty()) return false;
    if (!same_root(b, h)) return false;

    // The home folder or one of its ancestors.
    if (b.names.size() <= h.names.size()) {
        return std::equal(b.names.begin(), b.names.end(), h.names.begin());
    }
    // One of the home folder's own library folders.
    static constexpr std::array<std::wstring_view, 6> kLibraries = {
        L"desktop", L"documents", L"downloads", L"music", L"pictures", L"videos"};
    return b.names.size() == h.names.size() + 1 &&
           std::equal(h.names.begin(), h.names.end(), b.names.begin()) &&
           std::ranges::find(kLibraries, b.names.back()) != kLibraries.end();
}

}  // namespace tessarine
