#include "support/stand_in_log.h"

#include <fstream>
#include <iterator>

namespace tessarine::test {
namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decode_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = hex_digit(hex[i]);
        int low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A cursor over one line.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() {
        skip_space();
        return pos_ == text_.size();
    }

    bool take(char c) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::optional<std::string> string() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            char escape = text_[pos_++];
            switch (escape) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    auto unit = code_unit();
                    if (!unit) return std::nullopt;
                    char32_t c32 = *unit;
                    if (c32 >= 0xD800 && c32 <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
                        std::size_t back = pos_;
                        pos_ += 2;
                        auto low = code_unit();
                        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                            append_utf8(out, 0x10000 + ((c32 - 0xD800) << 10) + (*low - 0xDC00));
                            break;
                        }
                        pos_ = back;
                    }
                    append_utf8(out, c32 >= 0xD800 && c32 <= 0xDFFF ? U'\uFFFD' : c32);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    void skip_space() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    std::optional<char32_t> code_unit() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            int digit = hex_digit(text_[pos_ + i]);
            if (digit < 0) return std::nullopt;
            unit = unit * 16 + static_cast<char32_t>(digit);
        }
        pos_ += 4;
        return unit;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<StandInRun> parse_stand_in_line(std::string_view line) {
    Reader in(line);
    if (!in.take('{')) return std::nullopt;
    StandInRun run;
    bool have_raw = false, have_args = false;
    if (!in.take('}')) {
        do {
            auto key = in.string();
            if (!key || !in.take(':')) return std::nullopt;
            if (*key == "args") {
                if (!in.take('[')) return std::nullopt;
                if (!in.take(']')) {
                    do {
                        auto arg = in.string();
                        if (!arg) return std::nullopt;
                        run.args.push_back(std::move(*arg));
                    } while (in.take(','));
                    if (!in.take(']')) return std::nullopt;
                }
                have_args = true;
                continue;
            }
            auto value = in.string();
            if (!value) return std::nullopt;
            if (*key == "raw") {
                run.raw = std::move(*value);
                have_raw = true;
            } else if (*key == "stdin_hex" || *key == "file_hex") {
                auto bytes = decode_hex(*value);
                if (!bytes) return std::nullopt;
                (*key == "stdin_hex" ? run.stdin_bytes : run.file_bytes) = std::move(*bytes);
            } else {
                return std::nullopt;
            }
        } while (in.take(','));
        if (!in.take('}')) return std::nullopt;
    }
    if (!in.at_end() || !have_raw || !have_args) return std::nullopt;
    return run;
}

std::optional<std::vector<StandInRun>> read_stand_in_log(const std::filesystem::path& file) {
    std::vector<StandInRun> runs;
    std::ifstream in(file, std::ios::binary);
    if (!in) return runs;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        auto run = parse_stand_in_line(line);
        if (!run) return std::nullopt;
        runs.push_back(std::move(*run));
    }
    return runs;
}

}  // namespace tessarine::test
