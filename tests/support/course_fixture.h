// What the tests of the courses over a machine in memory share: Windows path texts, and the step
// log read back.
#pragma once

#include <algorithm>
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

    // The lines after the first `count`: those that a step of the test wrote, given the number
    // of lines before it.
    [[nodiscard]] std::vector<Line> lines_after(std::size_t count) const {
        std::vector<Line> all = lines();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())));
        return all;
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
