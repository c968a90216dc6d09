// The one conversion between the program's paths (base/path.h) and std::filesystem's, which tests,
// benchmarks and fuzzers keep for their fixtures.
#pragma once

#include <filesystem>

#include "base/path.h"

namespace tessarine::test {

// The program's path for a fixture's path, and back.
inline Path to_path(const std::filesystem::path& path) {
#ifdef _WIN32
    return Path(path.native());
#else
    return Path::from_text(path.native());
#endif
}
inline std::filesystem::path to_fs(const Path& path) {
#ifdef _WIN32
    return std::filesystem::path(path.native());
#else
    std::string text = path.text();
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return std::filesystem::path(text);
#endif
}

}  // namespace tessarine::test
