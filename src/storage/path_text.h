// Paths as text: wherever a path goes into a page, a JSON text, a script or a command line it is
// first turned into UTF-8, lossily (an unpaired surrogate becomes U+FFFD).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessarine {

std::string path_text(const std::filesystem::path& path);
std::filesystem::path path_from_text(std::string_view utf8);

}  // namespace tessarine

namespace tessarine {

// Whether two Windows paths name the same place, compared component by component: separators
// (either slash, repeated) do not matter, a drive letter compares without regard to case and
// every other name exactly.
bool same_windows_path(std::wstring_view a, std::wstring_view b);

}  // namespace tessarine
