#include "server/http.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "base/text.h"
#include "server/reply.h"

namespace tessarine {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// How many bytes of a blank line a buffer without one may end in.
constexpr std::size_t kHeaderEndOverlap = kHeaderEnd.size() - 1;

// The byte length of the UTF-8 sequence that `lead` starts; the text is valid UTF-8 here.
std::size_t utf8_sequence_length(char lead) {
    auto byte = static_cast<unsigned char>(lead);
    if (byte < 0x80) return 1;
    if (byte >= 0xF0) return 4;
    if (byte >= 0xE0) return 3;
    return 2;
}

// Calls `each(line)` for every line of `text`: lines end at a line feed, one carriage return just
// before it is dropped, and the last line needs no line feed.
template <typename F>
void for_each_line(std::string_view text, F each) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        each(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

struct Header {
    std::string_view name;
    std::string_view value;
};

std::optional<Header> split_header(std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return Header{trim_white_space(line.substr(0, colon)),
                  trim_white_space(line.substr(colon + 1))};
}

std::uint64_t parse_content_length_value(std::string_view value) {
    if (value.starts_with('+')) value.remove_prefix(1);
    if (value.empty()) return 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
    }
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (error != std::errc{} || end != value.data() + value.size()) return 0;
    return n;
}

// The last Host, Origin and X-Tessarine-Key of a head (the first line is the request line and never a
// header).
void read_host_and_origin(std::string_view head, ParsedRequest& request) {
    bool first = true;
    for_each_line(head, [&](std::string_view line) {
        if (std::exchange(first, false)) return;
        std::optional<Header> header = split_header(line);
        if (!header) return;
        if (equals_ascii_case_insensitive(header->name, "host")) {
            request.host = std::string(header->value);
        } else if (equals_ascii_case_insensitive(header->name, "origin")) {
            request.origin = std::string(header->value);
        } else if (equals_ascii_case_insensitive(header->name, "x-tessarine-key")) {
            request.key = std::string(header->value);
        }
    });
}

// The first `limit` words of `text`, split at runs of white space (the Unicode property).
std::vector<std::string_view> split_white_space(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    constexpr std::size_t kNoWord = std::string_view::npos;
    std::size_t word_start = kNoWord;
    while (i <= text.size() && words.size() < limit) {
        std::size_t length = i < text.size() ? utf8_sequence_length(text[i]) : 1;
        bool space = i == text.size() ||
                     (length == 1 ? is_unicode_white_space(static_cast<unsigned char>(text[i]))
                                  : trim_white_space(text.substr(i, length)).empty());
        if (space && word_start != kNoWord) {
            words.push_back(text.substr(word_start, i - word_start));
            word_start = kNoWord;
        } else if (!space && word_start == kNoWord) {
            word_start = i;
        }
        i += length;
    }
    return words;
}

}  // namespace

std::uint64_t scan_content_length(std::string_view head) {
    std::uint64_t length = 0;
    for_each_line(head, [&](std::string_view line) {
        if (auto header = split_header(line);
            header && equals_ascii_case_insensitive(header->name, "content-length")) {
            length = parse_content_length_value(header->value);
        }
    });
    return length;
}

ReadResult read_request(ByteSource& source, const RequestLimits& limits) {
    std::vector<char> buffer;
    std::array<char, kReadPieceBytes> piece;
    std::optional<std::size_t> body_start;
    std::string head;  // the head as text, made once its blank line has arrived
    std::uint64_t content_length = 0;

    auto complete = [&] { return buffer.size() - *body_start >= content_length; };
    for (;;) {
        std::ptrdiff_t n = source.read(piece);
        if (n <= 0) break;
        std::size_t searched = buffer.size();
        buffer.insert(buffer.end(), piece.begin(), piece.begin() + n);
        if (body_start) {
            if (complete()) break;
            continue;
        }
        // Earlier reads held no blank line, so the first one can only begin in the last bytes they
        // left, or later: a trickling client costs no rescans.
        std::string_view held(buffer.data(), buffer.size());
        std::size_t from = searched < kHeaderEndOverlap ? 0 : searched - kHeaderEndOverlap;
        std::size_t p = held.find(kHeaderEnd, from);
        if (p == std::string_view::npos) {
            // The last bytes held may begin the blank line, so only a buffer longer than the
            // bound by more than that is sure to hold a head over the bound.
            if (held.size() > limits.head_bytes + kHeaderEndOverlap) {
                return {ReadStatus::too_large, {}};
            }
            continue;
        }
        if (p > limits.head_bytes) return {ReadStatus::too_large, {}};
        head = utf8_lossy(held.substr(0, p));
        content_length = scan_content_length(head);
        if (content_length > limits.body_bytes) return {ReadStatus::too_large, {}};
        body_start = p + kHeaderEnd.size();
        if (complete()) break;
    }
    if (buffer.empty()) return {ReadStatus::nothing, {}};
    // Without a blank line the whole buffer is the head.
    if (!body_start && buffer.size() > limits.head_bytes) return {ReadStatus::too_large, {}};

    std::string_view held(buffer.data(), buffer.size());
    if (!body_start) head = utf8_lossy(held);
    ReadResult result{ReadStatus::request, {}};
    ParsedRequest& request = result.request;

    std::string_view request_line = std::string_view(head).substr(0, head.find('\n'));
    if (request_line.size() < head.size() && request_line.ends_with('\r')) {
        request_line.remove_suffix(1);
    }
    std::vector<std::string_view> words = split_white_space(request_line, 2);
    if (!words.empty()) request.method = std::string(words[0]);
    if (words.size() > 1) request.target = std::string(words[1]);
    if (body_start) request.body = utf8_lossy(held.substr(*body_start));
    read_host_and_origin(head, request);
    return result;
}

std::optional<std::string_view> refuse_foreign_request(const ParsedRequest& request,
                                                       std::uint16_t port) {
    std::string port_text = std::to_string(port);
    auto is_own = [&](std::string_view value, std::string_view scheme) {
        for (std::string_view name : {"127.0.0.1", "localhost"}) {
            if (equals_ascii_case_insensitive(
                    value, std::string(scheme) + std::string(name) + ":" + port_text)) {
                return true;
            }
        }
        return false;
    };
    if (request.host && !is_own(*request.host, "")) return kForbiddenReply;
    if (request.origin && !is_own(*request.origin, "http://")) return kForbiddenReply;
    return std::nullopt;
}

namespace {

constexpr std::string_view kKeyParameter = "key=";

// The parameters of a target's query, each as it is written ("x=1"), in order.
std::vector<std::string_view> query_parameters(std::string_view target) {
    std::vector<std::string_view> parameters;
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return parameters;
    std::string_view query = target.substr(question + 1);
    for (;;) {
        const std::size_t amp = query.find('&');
        parameters.push_back(query.substr(0, amp));
        if (amp == std::string_view::npos) return parameters;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

bool equal_in_constant_time(std::string_view given, std::string_view expected) {
    // Every byte of `expected` is looked at, whatever differs where.
    unsigned difference = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const unsigned char a = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= a ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

bool carries_key(const ParsedRequest& request, std::string_view key) {
    bool carried = request.key && equal_in_constant_time(*request.key, key);
    for (std::string_view parameter : query_parameters(request.target)) {
        if (!parameter.starts_with(kKeyParameter)) continue;
        carried |= equal_in_constant_time(parameter.substr(kKeyParameter.size()), key);
        break;
    }
    return carried;
}

std::string without_key(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) return std::string(target);
    std::string kept(target.substr(0, question));
    char separator = '?';
    for (std::string_view parameter : query_parameters(target)) {
        if (parameter.starts_with(kKeyParameter)) continue;
        kept += separator;
        kept += parameter;
        separator = '&';
    }
    return kept;
}

}  // namespace tessarine
