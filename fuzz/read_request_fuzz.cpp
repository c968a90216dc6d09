// Reads one request from bytes that arrive in pieces of sizes the input chooses, within bounds
// the input chooses, and checks what read_request made of them against the bytes that it was
// handed.
//
// Input layout: a control byte, a body bound byte, then k piece sizes (0 is a read that fails,
// as after a time-out), then the request bytes. The control byte's low three bits give k and its
// high five bits h give a head bound of 16 h bytes (0 to 496); the body bound is the second
// byte's value. The bounds are small so that inputs of a few hundred bytes reach them: the
// reader compares with them and nothing else, and the sessions' own bounds have a unit test.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "fuzz_support.h"
#include "server/http.h"
#include "server/reply.h"

namespace tessarine::fuzz {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::uint16_t kPort = 4242;

struct Plan {
    RequestLimits limits;
    std::vector<std::uint16_t> sizes;
    std::string_view bytes;
};

Plan take_plan(std::string_view input) {
    Plan plan;
    auto take_byte = [&input] {
        if (input.empty()) return std::uint8_t{0};
        auto byte = static_cast<std::uint8_t>(input[0]);
        input.remove_prefix(1);
        return byte;
    };
    std::uint8_t control = take_byte();
    plan.limits = {.head_bytes = 16u * (control >> 3), .body_bytes = take_byte()};
    std::size_t count = std::min<std::size_t>(control & 7u, input.size());
    for (char size : input.substr(0, count)) plan.sizes.push_back(static_cast<std::uint8_t>(size));
    input.remove_prefix(count);
    plan.bytes = input;
    return plan;
}

// Where the blank line after the head lies in a text of bytes, and the Content-Length named before
// it.
struct Head {
    std::size_t end = std::string_view::npos;
    std::uint64_t content_length = 0;
};

Head find_head(std::string_view bytes) {
    Head head{.end = bytes.find(kHeaderEnd)};
    if (head.end != std::string_view::npos) {
        head.content_length = scan_content_length(utf8_lossy(bytes.substr(0, head.end)));
    }
    return head;
}

// The head of the first `size` bytes of a text whose head is `head`.
Head head_of_prefix(const Head& head, std::size_t size) {
    if (head.end == std::string_view::npos || head.end + kHeaderEnd.size() > size) return {};
    return head;
}

// Whether `size` bytes with this head hold a whole request: the head and Content-Length bytes of
// body.
bool complete(const Head& head, std::size_t size) {
    return head.end != std::string_view::npos &&
           size - (head.end + kHeaderEnd.size()) >= head.content_length;
}

// Whether the head (without the blank line; all the bytes while none has arrived) or the
// Content-Length it names is over its bound.
bool too_large(const Head& head, std::size_t size, const RequestLimits& limits) {
    if (head.end == std::string_view::npos) return size > limits.head_bytes;
    return head.end > limits.head_bytes || head.content_length > limits.body_bytes;
}

// Whether the bytes are too large whatever follows: a blank line that begins within the last
// three bytes may still end a head at the bound.
bool surely_too_large(const Head& head, std::size_t size, const RequestLimits& limits) {
    if (head.end == std::string_view::npos) {
        return size > limits.head_bytes + kHeaderEnd.size() - 1;
    }
    return too_large(head, size, limits);
}

void check_request_line(std::string_view head, const ParsedRequest& request) {
    std::string_view line = head.substr(0, head.find('\n'));
    if (line.size() < head.size() && line.ends_with('\r')) line.remove_suffix(1);
    std::string_view words = trim_white_space(line);
    FUZZ_CHECK(!request.method.empty() && !holds_white_space(request.method));
    FUZZ_CHECK(!request.target.empty() && !holds_white_space(request.target));
    if (words.empty()) {
        FUZZ_CHECK(request.method == "GET" && request.target == "/");
        return;
    }
    FUZZ_CHECK(words.starts_with(request.method));
    std::string_view after = words.substr(request.method.size());
    std::string_view rest = trim_white_space(after);
    // The method is a whole word: white space or nothing follows it.
    FUZZ_CHECK(after.empty() || rest.size() < after.size());
    if (rest.empty()) {
        FUZZ_CHECK(request.target == "/");
    } else {
        FUZZ_CHECK(rest.starts_with(request.target));
        std::string_view tail = rest.substr(request.target.size());
        FUZZ_CHECK(tail.empty() || trim_white_space(tail).size() < tail.size());
    }
}

void check(const PlannedSource& source, const RequestLimits& limits, const ReadResult& result) {
    std::string_view delivered = source.delivered();
    if (delivered.empty()) {
        FUZZ_CHECK(result.status == ReadStatus::nothing);
        return;
    }
    FUZZ_CHECK(result.status != ReadStatus::nothing);
    // The reader stops by itself once it holds a whole request or one too large whatever follows,
    // and not one read later: on a socket that read would wait for the client's time-out. Just
    // past the head bound without a blank line it may stop or read on.
    bool stopped_by_itself = source.last_result() > 0;
    Head head = find_head(delivered);
    std::size_t size = delivered.size();
    bool over = too_large(head, size, limits);
    FUZZ_CHECK(!(complete(head, size) || surely_too_large(head, size, limits)) ||
               stopped_by_itself);
    if (!(over && head.end == std::string_view::npos)) {
        FUZZ_CHECK(stopped_by_itself == (over || complete(head, size)));
    }
    if (stopped_by_itself) {
        std::size_t before = size - source.last_piece();
        Head earlier = head_of_prefix(head, before);
        FUZZ_CHECK(!complete(earlier, before) && !surely_too_large(earlier, before, limits));
    }
    FUZZ_CHECK((result.status == ReadStatus::too_large) == over);
    if (result.status != ReadStatus::request) return;

    const ParsedRequest& request = result.request;
    FUZZ_CHECK(is_valid_utf8(request.method) && is_valid_utf8(request.target) &&
               is_valid_utf8(request.body));
    FUZZ_CHECK(!request.host || is_valid_utf8(*request.host));
    FUZZ_CHECK(!request.origin || is_valid_utf8(*request.origin));

    std::size_t body_start =
        head.end == std::string_view::npos ? size : head.end + kHeaderEnd.size();
    // Everything after the blank line is the body, also bytes beyond the Content-Length.
    FUZZ_CHECK(request.body == utf8_lossy(delivered.substr(body_start)));
    check_request_line(utf8_lossy(delivered.substr(0, body_start)), request);

    // Only a Host or an Origin that names another site or page is refused.
    if (auto refusal = refuse_foreign_request(request, kPort)) {
        FUZZ_CHECK(*refusal == kForbiddenReply && (request.host || request.origin));
    }
    ParsedRequest own = request;
    own.host = "LocalHost:4242";
    own.origin = "http://127.0.0.1:4242";
    FUZZ_CHECK(!refuse_foreign_request(own, kPort));
}

}  // namespace
}  // namespace tessarine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessarine;
    using namespace tessarine::fuzz;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    Plan plan = take_plan(input);
    PlannedSource source(plan.bytes, plan.sizes);
    ReadResult result = read_request(source, plan.limits);
    check(source, plan.limits, result);

    // The last line naming the length decides, whatever the lines before it hold.
    std::string head = utf8_lossy(input);
    FUZZ_CHECK(scan_content_length(head + "\r\nContent-Length: 7") == 7);
    FUZZ_CHECK(scan_content_length(head + "\ncontent-LENGTH \t:+12 ") == 12);
    FUZZ_CHECK(scan_content_length(head + "\nContent-Length: 5x") == 0);
    return 0;
}
