#include "server/reply.h"

namespace tessarine {
namespace {

std::string head(std::string_view status, std::string_view type, std::size_t length) {
    std::string text = "HTTP/1.1 ";
    text.append(status);
    text.append("\r\nContent-Type: ");
    text.append(type);
    text.append("\r\nContent-Length: ");
    text.append(std::to_string(length));
    text.append("\r\nConnection: close\r\n\r\n");
    return text;
}

std::string reply(std::string_view status, std::string_view type, std::string_view body) {
    std::string text = head(status, type, body.size());
    text.append(body);
    return text;
}

}  // namespace

std::string html_reply(std::string_view page) {
    return reply("200 OK", "text/html; charset=utf-8", page);
}

std::string json_reply(std::string_view json) { return reply("200 OK", "application/json", json); }

std::string json_error_reply(std::string_view json) {
    return reply("500 Internal Server Error", "application/json", json);
}

std::string image_reply_head(std::size_t image_length) {
    return head("200 OK", "image/png", image_length);
}

void write_image_reply(Responder& out, std::span<const char> image) {
    out.write(image_reply_head(image.size()));
    out.write(std::string_view(image.data(), image.size()));
}

}  // namespace tessarine
