// The native build's file system, for the unit tests and fuzzers of the portable code. Failures
// carry the Windows code that stands nearest to the errno, so that callers tell them apart as on
// Windows.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/text.h"
#include "host/files.h"

namespace tessarine::host {
namespace fs = std::filesystem;
namespace {

// Windows' separators are the system's "/" here.
fs::path native(const Path& path) {
    std::string text = utf8_from_wide(path.native());
    std::ranges::replace(text, '\\', '/');
    return fs::path(text);
}

std::uint32_t windows_code(const std::error_code& error) {
    switch (error.value()) {
        case ENOENT:
            return code::file_not_found;
        case ENOTDIR:
            return code::path_not_found;
        case EEXIST:
            return code::already_exists;
        case EACCES:
        case EPERM:
        case ENOTEMPTY:
            return code::access_denied;
        default:
            return 0x20000000u | static_cast<std::uint32_t>(error.value());
    }
}

std::unexpected<Error> failed(std::string_view operation, const std::error_code& error) {
    return std::unexpected(Error{operation, windows_code(error)});
}

std::error_code errno_code(int value) { return {value, std::generic_category()}; }

Entry entry_for(const fs::file_status& status) {
    return {fs::is_directory(status), fs::is_symlink(status)};
}

class PosixFiles final : public Files {
public:
    Result<Kind> kind(const Path& path) override {
        std::error_code error;
        fs::file_status status = fs::status(native(path), error);
        if (!fs::exists(status)) {
            if (error && error.value() != ENOENT) return failed("stat", error);
            return Kind::missing;
        }
        if (fs::is_directory(status)) return Kind::folder;
        return fs::is_regular_file(status) ? Kind::file : Kind::other;
    }

    Result<Entry> entry(const Path& path) override {
        std::error_code error;
        fs::file_status status = fs::symlink_status(native(path), error);
        if (error || !fs::exists(status))
            return failed("lstat", error ? error : errno_code(ENOENT));
        return entry_for(status);
    }

    Result<> list(const Path& folder, const std::function<void(const Listed&)>& each) override {
        std::error_code error;
        fs::directory_iterator it(native(folder), error);
        if (error) return failed("opendir", error);
        for (fs::directory_iterator end; it != end; it.increment(error)) {
            if (error) break;
            const std::wstring name = wide_from_utf8(it->path().filename().string());
            const Entry entry = entry_for(it->symlink_status(error));
            each({name, entry.folder, entry.link});
        }
        return {};
    }

    Result<> make_folder(const Path& folder) override {
        std::error_code error;
        fs::create_directory(native(folder), error);
        if (!error && fs::is_directory(native(folder), error)) return {};
        // A missing parent, as Windows reports it.
        if (error.value() == ENOENT) return std::unexpected(Error{"mkdir", code::path_not_found});
        return failed("mkdir", error ? error : errno_code(EEXIST));
    }

    Result<> make_new_folder(const Path& folder) override {
        std::error_code error;
        if (fs::create_directory(native(folder), error)) return {};
        if (fs::exists(fs::symlink_status(native(folder), error))) {
            return failed("mkdir", errno_code(EEXIST));
        }
        return failed("mkdir", error ? error : errno_code(ENOENT));
    }

    Result<> rename(const Path& from, const Path& to) override {
        // renameat2's RENAME_NOREPLACE is not everywhere; link-then-unlink would not move
        // folders. The check and the rename are not one step here, which the tests do not race.
        std::error_code error;
        if (fs::exists(fs::symlink_status(native(to), error))) {
            return failed("rename", errno_code(EEXIST));
        }
        fs::rename(native(from), native(to), error);
        if (error) return failed("rename", error);
        return {};
    }

    Result<> copy(const Path& from, const Path& to) override {
        std::error_code error;
        fs::copy_file(native(from), native(to), fs::copy_options::overwrite_existing, error);
        if (error) return failed("copy", error);
        return {};
    }

    Result<> write(const Path& file, std::string_view bytes) override {
        std::ofstream out(native(file), std::ios::binary | std::ios::trunc);
        if (!out) return failed("open", errno_code(errno ? errno : EACCES));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return failed("write", errno_code(EIO));
        return {};
    }

    Result<> write_new(const Path& file, std::string_view bytes) override {
        std::error_code error;
        if (fs::exists(fs::symlink_status(native(file), error))) {
            return std::unexpected(Error{"open", code::file_exists});
        }
        return write(file, bytes);
    }

    Result<std::string> read(const Path& file) override {
        std::ifstream in(native(file), std::ios::binary);
        if (!in) return failed("open", errno_code(ENOENT));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Result<std::uint64_t> size(const Path& file) override {
        std::error_code error;
        std::uintmax_t bytes = fs::file_size(native(file), error);
        if (error) return failed("stat", error);
        return bytes;
    }

    Result<> delete_file(const Path& file) override {
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(native(file), error))) {
            return failed("unlink", errno_code(EISDIR));
        }
        if (!fs::remove(native(file), error))
            return failed("unlink", error ? error : errno_code(ENOENT));
        return {};
    }

    Result<Path> final_path(const Path& path) override {
        std::error_code error;
        fs::path real = fs::canonical(native(path), error);
        if (error) return failed("realpath", error);
        return Path::from_text(real.string());
    }

    Result<> remove_folder(const Path& folder) override {
        std::error_code error;
        if (!fs::remove(native(folder), error))
            return failed("rmdir", error ? error : errno_code(ENOENT));
        return {};
    }
};

}  // namespace

Files& system_files() {
    static PosixFiles files;
    return files;
}

}  // namespace tessarine::host
