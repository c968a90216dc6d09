// A file system in memory for the tests of the courses: Windows paths ("C:\Users\u\...") with
// either separator, compared without regard to case as Windows compares them, and drive roots
// that are always there. Folder links (junctions) are followed on the way to a path and by kind(),
// never by entry(), rename(), remove_folder() or a listing's entries. What it is asked to do it
// does as Windows would, with Windows' codes for what fails.
#pragma once

#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "host/files.h"

namespace tessarine::test {

class MemoryFiles : public host::Files {
public:
    // Makes the folder and its ancestors.
    void add_folder(const Path& path) {
        std::wstring spelt;
        for (std::wstring_view name : names_of(path.native())) {
            spelt +=
                (spelt.empty() && path.native().front() != L'\\' && path.native().front() != L'/')
                    ? std::wstring(name)
                    : L"\\" + std::wstring(name);
            const std::wstring key = key_of(Path(spelt));
            if (!is_root(key)) nodes_.try_emplace(key, Node{true, {}, std::wstring(name)});
        }
    }
    // Makes the file with its folders.
    void add_file(const Path& path, std::string bytes) {
        std::vector<std::wstring_view> names = names_of(path.native());
        const std::wstring& text = path.native();
        add_folder(Path(text.substr(0, text.size() - names.back().size())));
        nodes_[key_of(path)] = Node{false, std::move(bytes), std::wstring(names.back())};
    }
    // Makes a folder link (a junction) at `path` to `target`, which need not be there.
    void add_link(const Path& path, const Path& target) {
        std::vector<std::wstring_view> names = names_of(path.native());
        const std::wstring& text = path.native();
        add_folder(Path(text.substr(0, text.size() - names.back().size())));
        nodes_[key_of(path)] = Node{true, {}, std::wstring(names.back()), target.native()};
    }
    [[nodiscard]] bool has_file(const Path& path) const { return kind_at(key_of(path)) == 1; }
    [[nodiscard]] bool has_folder(const Path& path) const { return kind_at(key_of(path)) == 2; }
    [[nodiscard]] std::string bytes(const Path& path) const {
        auto it = nodes_.find(resolved(key_of(path)));
        return it == nodes_.end() ? std::string("(missing)") : it->second.bytes;
    }
    // Every path held, folded as compared, in order.
    [[nodiscard]] std::set<std::string> paths() const {
        std::set<std::string> all;
        for (const auto& [key, node] : nodes_) all.insert(utf8_from_wide(key));
        return all;
    }

    host::Result<host::Kind> kind(const Path& path) override {
        switch (kind_at(key_of(path))) {
            case 1:
                return host::Kind::file;
            case 2:
                return host::Kind::folder;
        }
        return host::Kind::missing;
    }
    host::Result<host::Entry> entry(const Path& path) override {
        const std::wstring key = resolved(key_of(path), false);
        if (is_link(key)) return host::Entry{true, true};
        const int kind = kind_at(key);
        if (kind == 0) return failed(host::code::file_not_found);
        return host::Entry{kind == 2, false};
    }
    host::Result<> list(const Path& folder,
                        const std::function<void(const host::Listed&)>& each) override {
        const std::wstring key = resolved(key_of(folder));
        if (kind_at(key) != 2) return failed(host::code::path_not_found);
        // Copied first, so that the caller may change the folder while it walks.
        std::vector<std::tuple<std::wstring, bool, bool>> children;
        for (const auto& [child, node] : nodes_) {
            if (parent_key(child) == key && child != key) {
                children.emplace_back(node.name, node.folder, node.link.has_value());
            }
        }
        for (const auto& [name, is_folder, link] : children) each({name, is_folder, link});
        return {};
    }
    host::Result<> make_folder(const Path& folder) override {
        const std::wstring key = resolved(key_of(folder));
        if (kind_at(key) == 2) return {};
        if (kind_at(key) == 1) return failed(host::code::already_exists);
        if (kind_at(parent_key(key)) != 2) return failed(host::code::path_not_found);
        nodes_[key] = Node{true, {}, std::wstring(last_name(folder.native()))};
        return {};
    }
    host::Result<> make_new_folder(const Path& folder) override {
        const std::wstring key = resolved(key_of(folder), false);
        if (is_link(key) || kind_at(key) != 0) return failed(host::code::already_exists);
        return make_folder(folder);
    }
    host::Result<> rename(const Path& from, const Path& to) override {
        const std::wstring source = resolved(key_of(from), false);
        const std::wstring target = resolved(key_of(to), false);
        if (!is_link(source) && kind_at(source) == 0) return failed(host::code::file_not_found);
        if (is_link(target) || kind_at(target) != 0) return failed(host::code::already_exists);
        if (kind_at(parent_key(target)) != 2) return failed(host::code::path_not_found);
        std::map<std::wstring, Node> moved;
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            if (it->first == source || it->first.starts_with(source + L"\\")) {
                moved[target + it->first.substr(source.size())] = std::move(it->second);
                it = nodes_.erase(it);
            } else {
                ++it;
            }
        }
        moved[target].name = std::wstring(last_name(to.native()));
        nodes_.merge(moved);
        return {};
    }
    host::Result<> copy(const Path& from, const Path& to) override {
        const std::wstring source = resolved(key_of(from));
        if (kind_at(source) != 1) return failed(host::code::file_not_found);
        return write(to, nodes_.at(source).bytes);
    }
    host::Result<> write(const Path& file, std::string_view bytes) override {
        const std::wstring key = resolved(key_of(file));
        if (kind_at(key) == 2) return failed(host::code::access_denied);
        if (kind_at(parent_key(key)) != 2) return failed(host::code::path_not_found);
        nodes_[key] = Node{false, std::string(bytes), std::wstring(last_name(file.native()))};
        return {};
    }
    host::Result<> write_new(const Path& file, std::string_view bytes) override {
        if (kind_at(resolved(key_of(file))) != 0) return failed(host::code::file_exists);
        return write(file, bytes);
    }
    host::Result<std::string> read(const Path& file) override {
        const std::wstring key = resolved(key_of(file));
        if (kind_at(key) != 1) return failed(host::code::file_not_found);
        return nodes_.at(key).bytes;
    }
    host::Result<std::uint64_t> size(const Path& file) override {
        const std::wstring key = resolved(key_of(file));
        if (kind_at(key) != 1) return failed(host::code::file_not_found);
        return nodes_.at(key).bytes.size();
    }
    host::Result<> delete_file(const Path& file) override {
        const std::wstring key = resolved(key_of(file), false);
        if (is_link(key) || kind_at(key) == 2) return failed(host::code::access_denied);
        if (kind_at(key) == 0) return failed(host::code::file_not_found);
        nodes_.erase(key);
        return {};
    }
    host::Result<> remove_folder(const Path& folder) override {
        std::wstring key = resolved(key_of(folder), false);
        if (is_link(key)) {
            nodes_.erase(key);  // the link itself, not what it points at
            return {};
        }
        if (kind_at(key) != 2) return failed(host::code::file_not_found);
        for (const auto& [child, node] : nodes_) {
            if (child.starts_with(key + L"\\")) return failed(145);  // ERROR_DIR_NOT_EMPTY
        }
        nodes_.erase(key);
        return {};
    }
    // The path with every link on the way followed, in the folded spelling it is held by.
    host::Result<Path> final_path(const Path& path) override {
        const std::wstring key = resolved(key_of(path));
        if (kind_at(key) == 0) return failed(host::code::file_not_found);
        return Path(key);
    }

private:
    struct Node {
        bool folder = false;
        std::string bytes;
        std::wstring name;  // as it was spelt
        std::optional<std::wstring> link{};  // a folder link's target
    };

    [[nodiscard]] bool is_link(const std::wstring& key) const {
        auto it = nodes_.find(key);
        return it != nodes_.end() && it->second.link.has_value();
    }
    // The key with each link on the way replaced by the key of what it points at, the last name's
    // too unless `follow_last` is off.
    [[nodiscard]] std::wstring resolved(std::wstring key, bool follow_last = true) const {
        for (int hops = 0; hops < 32; ++hops) {
            bool followed = false;
            for (std::size_t end = key.find(L'\\', 1);; end = key.find(L'\\', end + 1)) {
                const bool last = end == std::wstring::npos;
                if (last && !follow_last) break;
                auto it = nodes_.find(last ? key : key.substr(0, end));
                if (it != nodes_.end() && it->second.link) {
                    key = key_of(Path(*it->second.link)) + (last ? std::wstring() : key.substr(end));
                    followed = true;
                    break;
                }
                if (last) break;
            }
            if (!followed) break;
        }
        return key;
    }

    static std::unexpected<host::Error> failed(std::uint32_t code) {
        return std::unexpected(host::Error{"memory", code});
    }

    // One separator, none at the end, ASCII letters in lower case.
    static std::wstring key_of(const Path& path) {
        std::wstring key;
        for (wchar_t c : path.native()) {
            if (c == L'/') c = L'\\';
            if (c == L'\\' && !key.empty() && key.back() == L'\\') continue;
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
            key += c;
        }
        while (!key.empty() && key.back() == L'\\') key.pop_back();
        return key;
    }
    static std::wstring parent_key(const std::wstring& key) {
        const std::size_t at = key.rfind(L'\\');
        return at == std::wstring::npos ? std::wstring() : key.substr(0, at);
    }
    static bool is_root(const std::wstring& key) {
        return key.empty() || (key.size() == 2 && key[1] == L':');
    }
    // The names of a path text, split at either separator.
    static std::vector<std::wstring_view> names_of(std::wstring_view text) {
        std::vector<std::wstring_view> names;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == L'\\' || text[i] == L'/')) ++i;
            const std::size_t start = i;
            while (i < text.size() && text[i] != L'\\' && text[i] != L'/') ++i;
            if (i > start) names.push_back(text.substr(start, i - start));
        }
        return names;
    }
    static std::wstring_view last_name(std::wstring_view text) {
        std::vector<std::wstring_view> names = names_of(text);
        return names.empty() ? std::wstring_view() : names.back();
    }
    // 0 nothing, 1 a file, 2 a folder.
    int kind_at(const std::wstring& unresolved) const {
        const std::wstring key = resolved(unresolved);
        if (is_root(key)) return 2;
        auto it = nodes_.find(key);
        if (it == nodes_.end()) return 0;
        return it->second.folder ? 2 : 1;
    }

    std::map<std::wstring, Node> nodes_;
};

}  // namespace tessarine::test
