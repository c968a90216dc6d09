// A product source that walks a folder itself: check_sources.cmake (CHECK=filesystem) must refuse
// it.
#include <filesystem>

int count_entries(const std::filesystem::path& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += !entry.path().empty();
    return count;
}
