#include "storage/locations.h"

#include <fstream>

#include "host/system.h"
#include "storage/settings.h"
#include "storage/text.h"

namespace tessarine {

std::filesystem::path get_user_home_dir() {
    if (auto profile = host::environment_variable(L"USERPROFILE")) return *profile;
    if (auto home = host::environment_variable(L"HOME")) return *home;
    return L"C:\\Users\\admin";
}

std::filesystem::path get_default_root_dir() {
    return get_user_home_dir() / L"Documents" / L"Tessarine";
}

std::filesystem::path get_settings_path() {
    std::filesystem::path base;
    if (auto appdata = host::environment_variable(L"APPDATA")) {
        base = *appdata;
    } else {
        base = host::temp_directory();
    }
    return base / L"Tessarine" / L"settings.json";
}

std::optional<std::string> read_custom_storage_root() {
    std::optional<std::string> bytes = read_file_bytes(get_settings_path());
    if (!bytes) return std::nullopt;
    return storage_root_from_settings(*bytes);
}

void write_custom_storage_root(std::string_view root) {
    std::filesystem::path path = get_settings_path();
    if (path.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    write_file_bytes(path, settings_file_text(root));
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool write_file_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

}  // namespace tessarine
