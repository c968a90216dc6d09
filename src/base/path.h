// Paths as the program holds them: the wide text that the system's file calls take, built and taken
// apart lexically, without touching the disk, by Windows' rules on both builds: either separator
// separates, a drive ("C:") or a server and share ("\\server\share") is a root, and a name is
// joined with a backslash. On Windows the text is the UTF-16 path itself; in the native build it
// is the UTF-8 path widened, one unit per code point, and its file system takes a backslash for
// the "/" it separates with.
//
// Wherever a path goes into a page, a JSON text, a script or a command line it is first turned
// into UTF-8, lossily (an unpaired surrogate becomes U+FFFD). Paths that come from the system (a
// listing, an environment variable, the registry) stay wide from the call to the next call.
#pragma once

#include <string>
#include <string_view>

namespace tessarine {

class Path {
public:
    static constexpr wchar_t kSeparator = L'\\';

    Path() = default;
    // A path is made from a wide text only where it is named so: a text is not a path by itself.
    explicit Path(std::wstring native) : native_(std::move(native)) {}
    explicit Path(std::wstring_view native) : native_(native) {}
    explicit Path(const wchar_t* native) : native_(native) {}

    // The path for a UTF-8 text; ill-formed bytes are read lossily.
    [[nodiscard]] static Path from_text(std::string_view utf8);

    // The path as the system's calls take it.
    [[nodiscard]] const std::wstring& native() const { return native_; }
    [[nodiscard]] const wchar_t* c_str() const { return native_.c_str(); }
    [[nodiscard]] bool empty() const { return native_.empty(); }
    // The path as UTF-8, lossily.
    [[nodiscard]] std::string text() const;

    // The last name: empty for a root and for a path that ends in a separator.
    [[nodiscard]] std::wstring_view name() const;
    // The path without its last name and the separators before it; a root is its own parent, and
    // a bare name has the empty path for its parent. A path that ends in a separator loses only
    // the separators.
    [[nodiscard]] Path parent() const;

    // `name` appended after a separator; no separator is added after one, after a bare drive
    // ("C:") or to an empty path, which gives `name` itself.
    Path& operator/=(std::wstring_view name);
    [[nodiscard]] friend Path operator/(Path folder, std::wstring_view name) {
        folder /= name;
        return folder;
    }

    // The same texts, unit for unit. Which paths name the same place is for base/windows_path.h.
    bool operator==(const Path&) const = default;

private:
    std::wstring native_;
};

}  // namespace tessarine
