// The system's own folder listing that the benchmarks' bare loops walk: FindFirstFileExW with the
// basic information and large fetches, which reports each entry's attributes with its name.
#pragma once

#include <string>
#include <string_view>

#include "host/windows.h"

namespace tessarine::bench {

// Calls `each(name, attributes)` with each entry of the folder but "." and "..".
template <typename Each>
void list_folder(const std::wstring& folder, Each&& each) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..") each(name, data.dwFileAttributes);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace tessarine::bench
