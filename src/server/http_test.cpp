/*
 * Drives read_request with scripted connections and checks the request texts, the status and,
 * where it matters, how many reads were made. A test lists steps, ScriptedSource plays them back
 * one read at a time, and a closing "never read" step would show up in the read count or the body
 * if the reader went on after the request was complete. The bound tests run the same checks under
 * several RequestLimits and derive their input sizes from the bound. The checks for Host, Origin
 * and the session key mostly fill a ParsedRequest by hand or call the text functions directly, so
 * that they do not depend on the reader.
 */
#include "server/http.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "server/reply.h"

namespace tessarine {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ReadStatus itself. Inside the unnamed namespace below it would not be found, and a failed
// comparison would not name the status.
static void PrintTo(ReadStatus status, std::ostream* out) {
    *out << (status == ReadStatus::request   ? "request"
             : status == ReadStatus::nothing ? "nothing"
                                             : "too_large");
}

namespace {

using namespace std::string_literals;

// U+FFFD in UTF-8, which the lossy conversion puts in place of ill-formed bytes.
const std::string kReplacement = "\xEF\xBF\xBD";

// One step of a scripted connection: some bytes, or a failed read (a time-out), or the peer's
// close. A step larger than the reader's area is handed out over several reads.
struct Step {
    // A `closed` step gives the same 0 as the end of the script, but steps may follow it, so a
    // test can show that the reader does not come back for them.
    enum Kind { bytes, failure, closed } kind = bytes;
    // Used by a `bytes` step only. An empty text there makes read() return 0, which the reader
    // takes for the peer's close.
    std::string data;
};

Step piece(std::string data) { return {Step::bytes, std::move(data)}; }
Step failure() { return {Step::failure, {}}; }
Step closed() { return {Step::closed, {}}; }

// A connection that plays back its steps and then reports the peer's close; it counts the reads
// and the bytes it handed out, so that tests can tell how far the reader went.
class ScriptedSource final : public ByteSource {
public:
    explicit ScriptedSource(std::vector<Step> steps) : steps_(std::move(steps)) {}

    // Gives bytes of one step at most per call, so the borders between steps are borders between
    // reads. With the reader's area of 4096 bytes, a step of 65540 bytes takes 17 calls: 16 full
    // ones and one of 4 bytes.
    std::ptrdiff_t read(std::span<char> into) override {
        // Counted before any return, so a read that fails or reports the close counts as well.
        ++reads;
        if (next_ == steps_.size()) return 0;
        Step& step = steps_[next_];
        if (step.kind != Step::bytes) {
            ++next_;
            return step.kind == Step::failure ? -1 : 0;
        }
        std::size_t n = std::min(into.size(), step.data.size() - offset_);
        std::copy_n(step.data.data() + offset_, n, into.data());
        offset_ += n;
        delivered += n;
        // Moves on as soon as the last byte is handed out. Waiting for the next call would make
        // that call return 0 bytes, a false close in the middle of the script.
        if (offset_ == step.data.size()) {
            ++next_;
            offset_ = 0;
        }
        return static_cast<std::ptrdiff_t>(n);
    }

    int reads = 0;
    std::size_t delivered = 0;

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    // Bytes of steps_[next_] already handed out; back to 0 whenever next_ moves past a `bytes`
    // step.
    std::size_t offset_ = 0;
};

// A connection that never stops sending `unit` and never ends its head.
class EndlessSource final : public ByteSource {
public:
    // `unit` must not be empty, because read() takes a remainder by its size.
    explicit EndlessSource(std::string unit) : unit_(std::move(unit)) {}
    std::ptrdiff_t read(std::span<char> into) override {
        // The running total picks the byte, so the pattern goes on unbroken from one read to the
        // next. The area is filled each time and the result is positive, which leaves the head
        // bound as the only thing that can end the reading.
        for (char& c : into) c = unit_[delivered++ % unit_.size()];
        return static_cast<std::ptrdiff_t>(into.size());
    }
    std::size_t delivered = 0;

private:
    std::string unit_;
};

// The sessions' own bounds, which the tests of everything but the bounds read with.
constexpr RequestLimits kSessionLimits{};

// The source is gone on return, so a test that needs its read count makes a ScriptedSource of its
// own.
ReadResult read_all(std::vector<Step> steps, const RequestLimits& limits = kSessionLimits) {
    ScriptedSource source(std::move(steps));
    return read_request(source, limits);
}

ParsedRequest read_ok(std::vector<Step> steps) {
    ReadResult result = read_all(std::move(steps));
    // EXPECT rather than ASSERT, because ASSERT leaves the function by a plain return and this one
    // has a value to give. After a failure the caller still gets a request, though perhaps a
    // default one.
    EXPECT_EQ(result.status, ReadStatus::request);
    return result.request;
}

// The cuts fall inside the target, inside the Host value and inside the blank line. Before the
// fourth read the buffer holds 56 bytes ending in "\r\n\r", so the search resumes at 53, three
// bytes back, and finds the blank line that the single "\n" completes. Starting at the new byte
// would miss it.
TEST(ReadRequest, AssemblesAHeadSplitAcrossReads) {
    ScriptedSource source({piece("GET /api/setup/heart"), piece("beat HTTP/1.1\r\nHost: 127.0"),
                           piece(".0.1:80\r\n\r"), piece("\n"), piece("never read")});
    ReadResult result = read_request(source, kSessionLimits);
    ASSERT_EQ(result.status, ReadStatus::request);
    EXPECT_EQ(result.request.method, "GET");
    EXPECT_EQ(result.request.target, "/api/setup/heartbeat");
    EXPECT_EQ(result.request.body, "");
    EXPECT_EQ(result.request.host, "127.0.0.1:80");
    // With no body declared the request is complete at the blank line: waiting for more would
    // hold every request for the read time-out.
    EXPECT_EQ(source.reads, 4);
}

// The second read brings 8 of the 11 bytes and the third brings the other 3, so the count shows
// that the reader neither stops early nor asks once more.
TEST(ReadRequest, WaitsForABodyThatArrivesAfterTheHead) {
    ScriptedSource source({piece("POST /api/setup/scan HTTP/1.1\r\nContent-Length: 11\r\n\r\n"),
                           piece("{\"path\":"), piece("\"\"}"), piece("never read")});
    ParsedRequest request = read_request(source, kSessionLimits).request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "{\"path\":\"\"}");
    EXPECT_EQ(source.reads, 3);
}

// Every border between two bytes is also a border between two reads here. One read per byte means
// that the request ends exactly at the seventeenth body byte.
TEST(ReadRequest, AssemblesARequestSentOneByteAtATime) {
    std::string text =
        "POST /api/uninstall/run HTTP/1.1\r\nContent-Length: 17\r\n\r\n"
        "{\"wipeDocs\":true}";
    std::vector<Step> steps;
    for (char c : text) steps.push_back(piece(std::string(1, c)));
    steps.push_back(piece("never read"));
    ScriptedSource source(steps);
    ParsedRequest request = read_request(source, kSessionLimits).request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/uninstall/run");
    EXPECT_EQ(request.body, "{\"wipeDocs\":true}");
    EXPECT_EQ(source.reads, static_cast<int>(text.size()));
}

// Three body bytes come with the head, fewer than the declared 4, so the reader goes on. The
// second read makes them five, and all five are kept, since the length decides when to stop and
// does not cut the body.
TEST(ReadRequest, DecodesTextOnlyAfterAssembly) {
    // "é" is split between two reads; decoding each read alone would give two U+FFFD.
    ParsedRequest request =
        read_ok({piece("POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nZo\xC3"), piece("\xA9!")});
    EXPECT_EQ(request.body, "Zo\xC3\xA9!");
}

// The declared 6 bytes include a second "\r\n\r\n", which must stay in the body because the search
// is over once body_start is set.
TEST(ReadRequest, TheFirstBlankLineEndsTheHead) {
    ParsedRequest request =
        read_ok({piece("POST / HTTP/1.1\r\nContent-Length: 6\r\n\r\nab\r\n\r\n")});
    EXPECT_EQ(request.body, "ab\r\n\r\n");
}

struct LengthCase {
    std::string head;
    std::uint64_t length;
};

// The two largest-value cases stand on both sides of the 64-bit range: 2^64 - 1 is read as it is,
// while 2^64 overflows and gives 0. One leading plus is dropped before the digits are checked, so
// "+5" is 5 but "++5" still has a sign left and gives 0.
TEST(ScanContentLength, ReadsOnlyAPlainUnsignedDecimal) {
    // The value with U+00A0 is split into two literals because a hex escape takes in every hex
    // digit that follows it, and the "5" would become part of "\xA0".
    const LengthCase cases[] = {
        {"POST / HTTP/1.1\r\nContent-Length: 5", 5},
        {"POST / HTTP/1.1\r\ncontent-length: 5", 5},
        {"POST / HTTP/1.1\r\ncOnTeNt-LeNgTh: 5", 5},
        {"POST / HTTP/1.1\r\nContent-Length : 5", 5},
        {"POST / HTTP/1.1\r\n\tContent-Length\t:\t5\t", 5},
        {"POST / HTTP/1.1\r\nContent-Length:\xC2\xA0"
         "5\xE3\x80\x80",
         5},  // U+00A0, U+3000
        {"POST / HTTP/1.1\r\nContent-Length: +5", 5},
        {"POST / HTTP/1.1\r\nContent-Length: 005", 5},
        {"POST / HTTP/1.1\r\nContent-Length: 5x", 0},
        {"POST / HTTP/1.1\r\nContent-Length: -5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: ", 0},
        {"POST / HTTP/1.1\r\nContent-Length:", 0},
        {"POST / HTTP/1.1\r\nContent-Length: +", 0},
        {"POST / HTTP/1.1\r\nContent-Length: ++5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 5 5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 0x5", 0},
        {"POST / HTTP/1.1\r\nContent-Length 5", 0},
        {"POST / HTTP/1.1\r\nX-Content-Length: 5", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 18446744073709551615",
         std::numeric_limits<std::uint64_t>::max()},
        {"POST / HTTP/1.1\r\nContent-Length: 18446744073709551616", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999", 0},
        // Every line is scanned and the last one decides, also when it reads as 0.
        {"POST / HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 9", 9},
        {"POST / HTTP/1.1\r\nContent-Length: 9\r\nContent-Length: x", 0},
        {"POST / HTTP/1.1\r\nContent-Length: 9\r\nX: y", 9},
        // Lines may end with a line feed alone, and the request line is scanned like the others.
        {"POST / HTTP/1.1\nContent-Length: 7\n", 7},
        {"Content-Length: 3", 3},
        {"", 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(scan_content_length(c.head), c.length);
    }
}

// A length that reads as 0 completes the request at the blank line, yet "hel" stays in the body
// because it came in the same read. In the last case 3 + 2 + 4 bytes make up the 9; had the first
// length of 4 decided, two reads and "hello" would be the result.
TEST(ReadRequest, ContentLengthDecidesHowLongToWait) {
    struct Case {
        std::string length_line;
        std::string body;  // what the request ends up with
        int reads;
    };
    // The head arrives with "hel"; "lo" and then "late" follow in reads of their own.
    const Case cases[] = {
        {"Content-Length: 5", "hello", 2},
        {"content-LENGTH : 5", "hello", 2},
        {"Content-Length: +5", "hello", 2},
        {"Content-Length: 5x", "hel", 1},
        {"Content-Length: -5", "hel", 1},
        {"Content-Length:", "hel", 1},
        {"Content-Length: 4\r\nContent-Length: 9", "hellolate", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length_line);
        ScriptedSource source(
            {piece("POST /api/setup/scan HTTP/1.1\r\n" + c.length_line + "\r\n\r\nhel"),
             piece("lo"), piece("late"), piece("never read")});
        ReadResult result = read_request(source, kSessionLimits);
        ASSERT_EQ(result.status, ReadStatus::request);
        EXPECT_EQ(result.request.body, c.body);
        EXPECT_EQ(source.reads, c.reads);
    }
}

// Eleven bytes are held when the declared 5 are reached, and nothing is cut off, so a handler may
// get a body longer than its Content-Length.
TEST(ReadRequest, KeepsBytesBeyondTheLengthThatArrivedInTheSameRead) {
    ScriptedSource source({piece("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhel"),
                           piece("lo world"), piece("never read")});
    EXPECT_EQ(read_request(source, kSessionLimits).request.body, "hello world");
    EXPECT_EQ(source.reads, 2);
}

// A failed read (-1) and a close (0) end the reading alike. Only 4 of the 10 declared bytes are
// there, but the status is still `request`, so a handler has to cope with a body that is cut
// short.
TEST(ReadRequest, AShortBodyIsDispatchedWhenTheClientFallsSilent) {
    for (Step end : {failure(), closed()}) {
        SCOPED_TRACE(end.kind == Step::failure ? "read time-out" : "peer closed");
        ScriptedSource source({piece("POST /api/setup/install HTTP/1.1\r\nContent-Length: 10\r\n"),
                               piece("\r\nabcd"), end, piece("never read")});
        ReadResult result = read_request(source, kSessionLimits);
        ASSERT_EQ(result.status, ReadStatus::request);
        EXPECT_EQ(result.request.method, "POST");
        EXPECT_EQ(result.request.target, "/api/setup/install");
        EXPECT_EQ(result.request.body, "abcd");
        EXPECT_EQ(source.reads, 3);
    }
}

// Content-Length is looked at only once "\r\n\r\n" has been found, so the declared 4 does not end
// the reading; the failed third read does. "abcd" then counts as a last head line, and having no
// colon it is no header.
TEST(ReadRequest, WithoutAHeaderEndTheWholeBufferIsTheHead) {
    // Lines ended by line feeds alone never make the header end.
    ScriptedSource source({piece("POST /api/setup/scan HTTP/1.1\nContent-Length: 4\n\n"),
                           piece("abcd"), failure(), piece("never read")});
    ReadResult result = read_request(source, kSessionLimits);
    ASSERT_EQ(result.status, ReadStatus::request);
    EXPECT_EQ(result.request.method, "POST");
    EXPECT_EQ(result.request.target, "/api/setup/scan");
    EXPECT_EQ(result.request.body, "");
    EXPECT_EQ(source.reads, 3);
}

// Words missing from the request line leave the defaults "GET" and "/" in place. The target is
// passed on as written: no percent-decoding, no removal of a fragment, no check of its form.
// Inputs without a blank line are completed by the end of the script, which reads as a close.
TEST(ReadRequest, RequestLineForms) {
    struct Case {
        std::string bytes;
        std::string method;
        std::string target;
    };
    const Case cases[] = {
        {"\r\n\r\n", "GET", "/"},
        {"POST\r\n\r\n", "POST", "/"},
        {"POST", "POST", "/"},
        {"   \r\n\r\n", "GET", "/"},
        {"get /x HTTP/1.1\r\n\r\n", "get", "/x"},
        {" \tPOST  \t /api/setup/scan   HTTP/1.1 extra\r\n\r\n", "POST", "/api/setup/scan"},
        {"GET /x", "GET", "/x"},
        {"GET /x\nHost: a\n", "GET", "/x"},
        {"GET /api/uninstall/close?explicit=1 HTTP/1.1\r\n\r\n", "GET",
         "/api/uninstall/close?explicit=1"},
        {"GET /a%20b?x=%41&y=1#frag HTTP/1.1\r\n\r\n", "GET", "/a%20b?x=%41&y=1#frag"},
        {"GET http://127.0.0.1:9/ HTTP/1.1\r\n\r\n", "GET", "http://127.0.0.1:9/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ParsedRequest request = read_ok({piece(c.bytes)});
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, "");
    }
}

// The length counts received bytes, not the converted text. Ten body bytes arrive, six of them
// ill-formed, and each of the six becomes three bytes, so the text is 22 bytes long and its size
// must not be compared with Content-Length.
TEST(ReadRequest, IllFormedUtf8BecomesReplacementCharacters) {
    ParsedRequest request = read_ok({piece(
        "P\xC3ST /a\xFF HTTP/1.1\r\nContent-Length: 9\r\n\r\n{\xFF\xFE\"a\xC3(\xED\xA0\x80")});
    EXPECT_EQ(request.method, "P" + kReplacement + "ST");
    EXPECT_EQ(request.target, "/a" + kReplacement);
    // An encoded surrogate (ED A0 80) is three ill-formed bytes.
    EXPECT_EQ(request.body, "{" + kReplacement + kReplacement + "\"a" + kReplacement + "(" +
                                kReplacement + kReplacement + kReplacement);
}

// The status depends on the buffer being empty, not on why the reading ended, so an empty script,
// a close and a failure give the same result.
TEST(ReadRequest, NothingReadGivesNothing) {
    EXPECT_EQ(read_all({}).status, ReadStatus::nothing);
    EXPECT_EQ(read_all({closed(), piece("late")}).status, ReadStatus::nothing);
    EXPECT_EQ(read_all({failure(), piece("late")}).status, ReadStatus::nothing);
}

// A head of exactly `head_bytes` bytes before the blank line.
std::string head_of_size(std::size_t head_bytes) {
    std::string head = "GET / HTTP/1.1\r\nX-Fill: ";
    // `head_bytes` must be at least 24, the size of the fixed start, because the subtraction is
    // unsigned and would wrap. The smallest size asked for below is 59.
    head.append(head_bytes - head.size(), 'a');
    return head;
}

// The sizes are written out as numbers instead of being taken from kSessionLimits, so that a
// changed default fails here while the tests that follow the bound still pass.
TEST(ReadRequest, TheDefaultBoundsAre64KiBOfHeadAnd1MiBOfBody) {
    EXPECT_EQ(read_all({piece(head_of_size(65536) + "\r\n\r\n")}).status, ReadStatus::request);
    EXPECT_EQ(read_all({piece(head_of_size(65537) + "\r\n\r\n")}).status, ReadStatus::too_large);
    auto with_body = [](std::size_t length) {
        return read_all({piece("POST / HTTP/1.1\r\nContent-Length: " + std::to_string(length) +
                               "\r\n\r\n" + std::string(length, 'b'))});
    };
    EXPECT_EQ(with_body(1048576).status, ReadStatus::request);
    EXPECT_EQ(with_body(1048577).status, ReadStatus::too_large);
}

// The bounds the bound tests run with: the sessions' own, and small ones as the fuzzers use.
const RequestLimits kBoundCases[] = {
    kSessionLimits,
    {.head_bytes = 300, .body_bytes = 40},
    {.head_bytes = 60, .body_bytes = 0},
};

std::string describe(const RequestLimits& limits) {
    return "head bound " + std::to_string(limits.head_bytes) + ", body bound " +
           std::to_string(limits.body_bytes);
}

TEST(ReadRequest, AHeadOverTheBoundIsTooLarge) {
    for (const RequestLimits& limits : kBoundCases) {
        SCOPED_TRACE(describe(limits));
        std::size_t bound = limits.head_bytes;
        EXPECT_EQ(read_all({piece(head_of_size(bound) + "\r\n\r\n")}, limits).status,
                  ReadStatus::request);
        EXPECT_EQ(read_all({piece(head_of_size(bound + 1) + "\r\n\r\n")}, limits).status,
                  ReadStatus::too_large);
        // Here the check after the loop decides. With a bound of 300 the buffer holds 301 bytes,
        // not more than the 303 that the loop tolerates, because the last three might begin a
        // blank line. Once the source closes, all 301 bytes are head and over the bound.
        EXPECT_EQ(read_all({piece(head_of_size(bound + 1)), closed()}, limits).status,
                  ReadStatus::too_large);
        // Without a blank line the whole buffer is the head, held to the same bound.
        EXPECT_EQ(read_all({piece(head_of_size(bound)), closed()}, limits).status,
                  ReadStatus::request);
    }
}

TEST(ReadRequest, AHeadWithinTheBoundIsAcceptedHoweverItIsSplit) {
    // The buffer briefly holds more than the bound before the blank line is complete.
    for (const RequestLimits& limits : kBoundCases) {
        std::size_t bound = limits.head_bytes;
        for (std::size_t head_bytes : {bound - 1, bound}) {
            std::string text = head_of_size(head_bytes) + "\r\n\r\n";
            // For a bound and a head of 300 bytes the text has 304, and the cuts run from 300 to
            // 303. At 303 the buffer ends in "\r\n\r" and holds exactly bound + 3 bytes, the most
            // that may pass without a blank line; a stricter limit in the loop would refuse a
            // valid head.
            for (std::size_t cut = bound; cut < text.size(); ++cut) {
                SCOPED_TRACE(describe(limits) + ", head " + std::to_string(head_bytes) +
                             ", cut at " + std::to_string(cut));
                ReadResult result =
                    read_all({piece(text.substr(0, cut)), piece(text.substr(cut))}, limits);
                EXPECT_EQ(result.status, ReadStatus::request);
            }
        }
    }
}

TEST(ReadRequest, AHeadThatNeverEndsIsCutOffWithBoundedReading) {
    for (const RequestLimits& limits : kBoundCases) {
        // The last unit comes closest to a blank line: each "\r\n\r" is followed by the "G" of the
        // next repetition, so the search keeps meeting beginnings that do not complete.
        for (std::string unit : {"a"s, "x\n"s, "\r\n\r"s}) {
            SCOPED_TRACE(describe(limits) + ", " + unit);
            EndlessSource source("GET / HTTP/1.1" + unit);
            EXPECT_EQ(read_request(source, limits).status, ReadStatus::too_large);
            // Before the last read the buffer holds at most head_bytes + 3 bytes, or the reader
            // would have stopped, and that read adds up to kReadPieceBytes. For the default bound,
            // 65536 bytes after 16 reads are still tolerated and the 17th brings the total to
            // 69632.
            EXPECT_LE(source.delivered, limits.head_bytes + kReadPieceBytes + 4);
        }
    }
}

TEST(ReadRequest, ADeclaredBodyOverTheBoundIsRefusedWithoutReadingIt) {
    for (const RequestLimits& limits : kBoundCases) {
        SCOPED_TRACE(describe(limits));
        std::string head = "POST /api/setup/install HTTP/1.1\r\nContent-Length: " +
                           std::to_string(limits.body_bytes + 1) + "\r\n\r\n";
        ASSERT_LE(head.size() - 4, limits.head_bytes);  // refused for its length alone
        ScriptedSource source(
            {piece(head + "{\"a\":"), piece(std::string(limits.body_bytes, 'x'))});
        EXPECT_EQ(read_request(source, limits).status, ReadStatus::too_large);
        EXPECT_EQ(source.reads, 1);

        // The largest length that can be declared is compared with the bound as it is, with
        // nothing added to it first, so it cannot wrap round to a small number. This head is 53
        // bytes, within even the smallest head bound, so again the length alone is the reason.
        ScriptedSource huge(
            {piece("POST / HTTP/1.1\r\nContent-Length: 18446744073709551615\r\n\r\n"), piece("x")});
        EXPECT_EQ(read_request(huge, limits).status, ReadStatus::too_large);
        EXPECT_EQ(huge.reads, 1);
    }
}

// With a body bound of 0 the request is complete at the blank line and the empty body step is not
// reached. With the default bound the body takes 256 reads of 4096 bytes.
TEST(ReadRequest, ABodyAtTheBoundIsReadWhole) {
    for (const RequestLimits& limits : kBoundCases) {
        SCOPED_TRACE(describe(limits));
        std::string body(limits.body_bytes, 'b');
        ScriptedSource source({piece("POST / HTTP/1.1\r\nContent-Length: " +
                                     std::to_string(limits.body_bytes) + "\r\n\r\n"),
                               piece(body), piece("never read")});
        ReadResult result = read_request(source, limits);
        ASSERT_EQ(result.status, ReadStatus::request);
        EXPECT_EQ(result.request.body, body);
    }
}

// Names match in any letter case, and the spaces and the tab around the values are dropped. A
// header that did not come stays nullopt rather than becoming empty, a difference that
// refuse_foreign_request relies on: it lets a missing Host pass and refuses an empty one.
TEST(ReadRequest, KeepsTheLastHostAndOriginTrimmed) {
    ParsedRequest request = read_ok(
        {piece("GET / HTTP/1.1\r\nhost:  127.0.0.1:9 \r\nORIGIN:\thttp://localhost:9\r\n\r\n")});
    EXPECT_EQ(request.host, "127.0.0.1:9");
    EXPECT_EQ(request.origin, "http://localhost:9");

    ParsedRequest bare = read_ok({piece("GET / HTTP/1.1\r\nAccept: */*\r\n\r\n")});
    EXPECT_EQ(bare.host, std::nullopt);
    EXPECT_EQ(bare.origin, std::nullopt);
}

ParsedRequest with_headers(std::optional<std::string> host, std::optional<std::string> origin) {
    ParsedRequest request;
    request.host = std::move(host);
    request.origin = std::move(origin);
    return request;
}

// The whole value is compared as text with scheme, name, colon and port, so a longer or shorter
// value is refused, and so is "08123", although it is the same number. Each header that is present
// must pass on its own: an own Host does not make up for a foreign Origin, nor the reverse.
TEST(RefuseForeignRequest, LetsThroughOnlyThisListenersOwnNames) {
    struct Case {
        std::optional<std::string> host;
        std::optional<std::string> origin;
        bool refused;
    };
    const std::nullopt_t none = std::nullopt;
    const Case cases[] = {
        {none, none, false},
        {"127.0.0.1:8123", none, false},
        {"localhost:8123", none, false},
        {"LocalHost:8123", none, false},  // host names compare without regard to case
        {none, "http://127.0.0.1:8123", false},
        {none, "http://localhost:8123", false},
        {"127.0.0.1:8123", "http://localhost:8123", false},
        {"", none, true},
        {"127.0.0.1", none, true},
        {"localhost", none, true},
        {"127.0.0.1:8124", none, true},
        {"127.0.0.1:812", none, true},
        {"127.0.0.1:08123", none, true},
        {"127.0.0.2:8123", none, true},
        {"[::1]:8123", none, true},
        {"localhost.:8123", none, true},
        {"attacker.example:8123", none, true},
        {"127.0.0.1:8123.attacker.example", none, true},
        {none, "", true},
        {none, "null", true},
        {none, "127.0.0.1:8123", true},
        {none, "https://127.0.0.1:8123", true},
        {none, "http://127.0.0.1:8123/", true},
        {none, "http://127.0.0.1", true},
        {none, "http://127.0.0.1:8124", true},
        {none, "http://attacker.example", true},
        {"127.0.0.1:8123", "http://attacker.example", true},
        {"attacker.example:8123", "http://127.0.0.1:8123", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("host=" + c.host.value_or("(none)") +
                     " origin=" + c.origin.value_or("(none)"));
        // The request is a temporary that ends with this statement, so the view that comes back
        // must not point into it; the function returns a constant reply.
        std::optional<std::string_view> refusal =
            refuse_foreign_request(with_headers(c.host, c.origin), 8123);
        EXPECT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal,
                      "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
    }
}

// Takes both ends of the range of usable ports. The same Host that passes with its own port is
// refused for a listener on 8123, so the port compared is the argument and not a fixed one.
TEST(RefuseForeignRequest, ComparesWithTheListenersOwnPort) {
    for (std::uint16_t port : {std::uint16_t{1}, std::uint16_t{65535}}) {
        std::string own = "127.0.0.1:" + std::to_string(port);
        EXPECT_FALSE(refuse_foreign_request(with_headers(own, "http://" + own), port)) << own;
        EXPECT_TRUE(refuse_foreign_request(with_headers(own, std::nullopt), 8123)) << own;
    }
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

// The key has 24 characters, so substr(0, 23) is the key without its last one and must fail like
// the key with one added. Header and query are joined by "or", which is why a wrong header beside
// the right parameter passes. Within the query only the first key= parameter is compared, even
// when a later one would match.
TEST(SessionKey, ARequestCarriesItInItsHeaderOrItsQuery) {
    const std::string key = "AbCdEfGhIjKlMnOpQrStUv-_";
    struct Case {
        std::string target;
        std::optional<std::string> header;
        bool carries;
    };
    const Case cases[] = {
        {"/", key, true},
        {"/?key=" + key, std::nullopt, true},
        {"/api/setup/close?explicit=1&key=" + key, std::nullopt, true},
        {"/api/setup/heartbeat?key=" + key + "&hidden=1", std::nullopt, true},
        {"/", "wrong", false},
        {"/", std::nullopt, false},
        {"/?key=", std::nullopt, false},
        {"/?key=" + key.substr(0, 23), std::nullopt, false},
        {"/?key=" + key + "x", std::nullopt, false},
        {"/?xkey=" + key, std::nullopt, false},
        {"/key=" + key, std::nullopt, false},  // not in a query
        {"/?key=wrong&key=" + key, std::nullopt, false},  // the first key= parameter decides
        {"/?key=" + key, "wrong", true},  // either place will do
        {"/", key.substr(0, 23) + "A", false},
        {"/", std::string(key) + " ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " / " + c.header.value_or("(no header)"));
        // Filled by hand, so the header value is compared just as the case gives it. The reader
        // would have trimmed the key with a space after it, and that case would then match.
        ParsedRequest request;
        request.target = c.target;
        request.key = c.header;
        EXPECT_EQ(carries_key(request, key), c.carries);
    }
    // An empty header is present, unlike nullopt, so it does reach the comparison and fails there
    // by its length.
    ParsedRequest any;
    any.key = "";
    EXPECT_FALSE(carries_key(any, key)) << "an empty header";
}

// Both lines name the same header in different letter case, and the later one replaces "first".
TEST(SessionKey, TheHeaderIsReadLikeTheOthers) {
    ParsedRequest request =
        read_ok({piece("GET / HTTP/1.1\r\nx-tessarine-KEY:  first \r\nX-Tessarine-Key: k\r\n\r\n")});
    EXPECT_EQ(request.key, "k");
    EXPECT_EQ(read_ok({piece("GET / HTTP/1.1\r\n\r\n")}).key, std::nullopt);
}

// The first parameter that is kept gets the "?" and later ones "&", so removing the leading key=
// leaves "?gone=1" and removing the only parameter leaves no "?" at all. "/?" has one empty
// parameter, which is kept, so its "?" stays. Every key= parameter goes, though carries_key
// compares only the first, and "monkey=1" stays because the name must begin the parameter.
TEST(SessionKey, TheRoutesSeeTheTargetWithoutIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"/?key=k", "/"},
        {"/", "/"},
        {"/?", "/?"},
        {"/api/setup/close?explicit=1&key=k", "/api/setup/close?explicit=1"},
        {"/api/uninstall/heartbeat?key=k&gone=1", "/api/uninstall/heartbeat?gone=1"},
        {"/api/setup/heartbeat?hidden=1&key=k&x=2", "/api/setup/heartbeat?hidden=1&x=2"},
        {"/a?key=1&key=2", "/a"},
        {"/a?monkey=1", "/a?monkey=1"},
    };
    for (const auto& [target, routed] : cases) EXPECT_EQ(without_key(target), routed) << target;
}

TEST(SessionKey, ComparesWholeTexts) {
    EXPECT_TRUE(equal_in_constant_time("abc", "abc"));
    EXPECT_TRUE(equal_in_constant_time("", ""));
    // "xbc" differs in the first byte and "abd" in the last, while the shorter and longer texts
    // agree as far as they go and are told apart by size.
    for (std::string_view other : {"abd", "ab", "abcd", "", "ABC", "xbc"}) {
        EXPECT_FALSE(equal_in_constant_time(other, "abc")) << other;
    }
    // The size is given because a view made from the bare literal would end at the zero byte and
    // equal "ab". The loop covers only the two bytes of `expected`, which match, so the difference
    // in size alone has to decide.
    EXPECT_FALSE(equal_in_constant_time(std::string_view("ab\0", 3), "ab"));
}

}  // namespace
}  // namespace tessarine
