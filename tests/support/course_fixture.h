// What the tests of the courses over a file system in memory share: variables of this process set
// for a scope, Windows path texts spelt with the platform's separator, and the step log read back.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "host/log.h"
#include "host/system.h"
#include "support/fs_path.h"

namespace tessarine::test {

// A Windows path text ("C:\Users\u") with the platform's separator, as the program joins paths.
inline Path windows_style(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c == L'\\') c = Path::kSeparator;
    }
    return Path(std::move(out));
}

// Sets (or, given nothing, removes) variables of this process until the end of the scope.
class ScopedEnvironment {
public:
    using Setting = std::pair<std::wstring, std::optional<std::wstring>>;
    explicit ScopedEnvironment(std::initializer_list<Setting> settings) {
        for (const Setting& setting : settings) {
            saved_.emplace_back(setting.first, host::environment_variable(setting.first));
            set(setting.first, setting.second);
        }
    }
    ~ScopedEnvironment() {
        for (const Setting& setting : saved_) set(setting.first, setting.second);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void set(const std::wstring& name, const std::optional<std::wstring>& value) {
#ifdef _WIN32
        SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
#else
        if (value) {
            setenv(utf8_from_wide(name).c_str(), utf8_from_wide(*value).c_str(), 1);
        } else {
            unsetenv(utf8_from_wide(name).c_str());
        }
#endif
    }
    std::vector<Setting> saved_;
};

// The step log, into a file of the test's own for the length of the scope.
class LogCapture {
public:
    struct Line {
        std::string step;
        std::string outcome;
        bool operator==(const Line&) const = default;
    };

    explicit LogCapture(std::wstring_view name)
        : file_(std::filesystem::temp_directory_path() /
                (L"tessarine-log-" + std::wstring(name) + L"-" +
                 std::to_wstring(host::current_process_id()) + L".txt")) {
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
        host::start_log(to_path(file_));
    }
    ~LogCapture() {
        // Lines after the test go nowhere: the log's folder is never made.
        host::start_log(to_path(file_.parent_path() / L"tessarine-no-such-folder" / L"log.txt"));
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each line's step and outcome, separators of its paths as Windows spells them.
    [[nodiscard]] std::vector<Line> lines() const {
        std::vector<Line> lines;
        for (const Entry& entry : entries()) lines.push_back({entry.step, entry.outcome});
        return lines;
    }

    // Each line with its detail as well (empty when it has none).
    struct Entry {
        std::string step;
        std::string outcome;
        std::string detail;
        bool operator==(const Entry&) const = default;
    };
    [[nodiscard]] std::vector<Entry> entries() const {
        std::vector<Entry> lines;
        std::ifstream in(file_, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            for (std::size_t start = 0;;) {
                const std::size_t tab = line.find('\t', start);
                fields.push_back(line.substr(start, tab - start));
                if (tab == std::string::npos) break;
                start = tab + 1;
            }
            if (fields.size() < 3) continue;
            for (char& c : fields[1]) {
                if (c == '/') c = '\\';
            }
            lines.push_back({fields[1], fields[2], fields.size() > 3 ? fields[3] : std::string()});
        }
        return lines;
    }

private:
    std::filesystem::path file_;
};

inline void PrintTo(const LogCapture::Line& line, std::ostream* out) {
    *out << "{" << line.step << " | " << line.outcome << "}";
}

inline void PrintTo(const LogCapture::Entry& line, std::ostream* out) {
    *out << "{" << line.step << " | " << line.outcome << " | " << line.detail << "}";
}

}  // namespace tessarine::test
