#include "server/reply.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {
namespace {

TEST(FixedReplies, AreExactlyTheseBytes) {
    EXPECT_EQ(kFixedJsonReply,
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
              "Connection: close\r\n\r\n{}");
    EXPECT_EQ(kFixedJsonReply.size(), 91u);
    EXPECT_EQ(kFixedCloseReply,
              "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    EXPECT_EQ(kFixedCloseReply.size(), 59u);
    // The 404 has no Connection header; the connection is closed after it all the same.
    EXPECT_EQ(kFixed404Reply, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(kFixed404Reply.size(), 45u);
    EXPECT_EQ(kForbiddenReply,
              "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(kTooLargeReply,
              "HTTP/1.1 413 Content Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(ReplyForms, CarryTheBodyLengthInBytes) {
    // "Zoë ✓" is 5 characters and 8 bytes.
    const std::string body = "Zo\xC3\xAB \xE2\x9C\x93";
    EXPECT_EQ(html_reply(body),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 8\r\n"
              "Connection: close\r\n\r\n" +
                  body);
    EXPECT_EQ(json_reply("{\"count\":3}"),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
              "Connection: close\r\n\r\n{\"count\":3}");
    EXPECT_EQ(json_error_reply("{\"ok\":false,\"error\":\"x\"}"),
              "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\n"
              "Content-Length: 24\r\nConnection: close\r\n\r\n{\"ok\":false,\"error\":\"x\"}");
    EXPECT_EQ(image_reply_head(325449),
              "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 325449\r\n"
              "Connection: close\r\n\r\n");
}

TEST(ReplyForms, AnEmptyBodyHasLengthZero) {
    EXPECT_EQ(json_reply(""),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 0\r\n"
              "Connection: close\r\n\r\n");
    // The body is bytes: an embedded NUL is counted and written like any other.
    EXPECT_EQ(
        json_reply(std::string_view("{\0}", 3)),
        std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 3\r\n"
                    "Connection: close\r\n\r\n{\0}",
                    92));
}

class RecordingResponder final : public Responder {
public:
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    std::vector<std::string> writes;
};

TEST(ImageReply, IsTheHeadAndThenTheImageInASecondWrite) {
    const std::array<char, 6> image{'\x89', 'P', 'N', 'G', '\0', '\x1A'};
    RecordingResponder out;
    write_image_reply(out, image);
    ASSERT_EQ(out.writes.size(), 2u);
    EXPECT_EQ(out.writes[0],
              "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 6\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_EQ(out.writes[1], std::string(image.data(), image.size()));
}

}  // namespace
}  // namespace tessarine
