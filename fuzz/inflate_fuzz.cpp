// The expander of the packed assets on arbitrary bytes, against zlib's own inflate: it takes a
// stream exactly when zlib reaches the stream's end with no byte left over, gives zlib's bytes
// then, and takes no other size.
//
// Input layout: the raw DEFLATE stream itself. The seeds are streams that zlib's deflate wrote
// (stored, fixed and dynamic blocks, a full flush between blocks) and one that zopfli wrote, as
// the build's assets are.

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "assets/inflate.h"
#include "fuzz_support.h"

namespace {

struct ZlibResult {
    bool takes;          // the stream ends, and no byte follows it
    std::string output;  // what zlib expanded, up to its end or its error
};

ZlibResult zlib_inflate(std::span<const unsigned char> stream) {
    z_stream z{};
    FUZZ_CHECK(inflateInit2(&z, -15) == Z_OK);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    ZlibResult result;
    std::array<unsigned char, 1 << 16> buffer;
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        result.output.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
    }
    result.takes = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> stream(data, size);
    const ZlibResult zlib = zlib_inflate(stream);
    const std::optional<std::string> ours = tessarine::assets::inflate(stream, zlib.output.size());
    FUZZ_CHECK(ours.has_value() == zlib.takes);
    if (ours) FUZZ_CHECK(*ours == zlib.output);
    FUZZ_CHECK(!tessarine::assets::inflate(stream, zlib.output.size() + 1));
    if (!zlib.output.empty()) FUZZ_CHECK(!tessarine::assets::inflate(stream, zlib.output.size() - 1));
    return 0;
}
