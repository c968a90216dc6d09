// Reading one HTTP/1.1 request from a connection, and the checks every request passes before a
// session's routes see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessarine {

// What a route handler receives. All texts are made from the received bytes by lossy UTF-8
// conversion. `host`, `origin` and `key` are kept only for the checks before the routes.
struct ParsedRequest {
    std::string method = "GET";
    std::string target = "/";
    std::string body;
    std::optional<std::string> host;
    std::optional<std::string> origin;
    std::optional<std::string> key;  // the last X-Tessarine-Key header
};

// Where request bytes come from: a socket, or a buffer in tests and fuzzers.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads at most into.size() bytes. Gives the number read, 0 when the peer closed its side, or
    // a negative number when the read failed or timed out.
    virtual std::ptrdiff_t read(std::span<char> into) = 0;
};

inline constexpr std::size_t kReadPieceBytes = 4096;

// The bounds of one request: its head (the request line and header lines, without the blank
// line) and the Content-Length it declares. The defaults are the sessions' own; tests and
// fuzzers pass small ones to reach the bounds with small inputs.
struct RequestLimits {
    std::size_t head_bytes = 64 * 1024;
    std::uint64_t body_bytes = 1024 * 1024;
};

enum class ReadStatus {
    request,    // `request` holds what arrived
    nothing,    // no byte arrived: the connection gets no response
    too_large,  // the head or the declared body is over its bound: answer 413
};

struct ReadResult {
    ReadStatus status = ReadStatus::nothing;
    ParsedRequest request;
};

// Reads until the blank line after the headers and then until Content-Length body bytes have
// arrived, or until the source closes, fails or times out; whatever arrived by then is the request.
// A head or a declared length over its bound in `limits` is too large.
ReadResult read_request(ByteSource& source, const RequestLimits& limits);

// The Content-Length of a head text (request line and header lines, without the blank line): the
// last line naming it decides; a value that is not a plain unsigned 64-bit decimal reads as 0.
std::uint64_t scan_content_length(std::string_view head);

// The reply for a request that must not reach the routes: one whose Host names another site than
// this listener (a rebinding host name) or whose Origin is another page. Gives nothing for a
// request that may go on.
std::optional<std::string_view> refuse_foreign_request(const ParsedRequest& request,
                                                       std::uint16_t port);

// Whether `request` carries the session's `key`: as its X-Tessarine-Key header, or as the value of
// the first key= parameter of its target's query (a beacon, the page's own address). Compared in
// constant time.
bool carries_key(const ParsedRequest& request, std::string_view key);

// `target` without its key= parameters, as the routes know it: "/?key=K" is "/",
// "/a?x=1&key=K" is "/a?x=1", "/a?key=K&x=1" is "/a?x=1".
std::string without_key(std::string_view target);

// Whether two texts are equal, taking as long for every text of the same length as `expected`.
bool equal_in_constant_time(std::string_view given, std::string_view expected);

}  // namespace tessarine
