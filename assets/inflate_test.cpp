/*
 * Tests `inflate` on streams that zlib wrote and on streams put together bit by bit with `Bits`,
 * then `unpack` and `crc32` on top of it. Accepted streams must give the exact text; refused ones
 * are cut short, lengthened, given a wrong size or malformed in one chosen place. `only_an_end`
 * builds the smallest dynamic blocks, whose two code lengths decide whether the codes are
 * acceptable, and `packed` puts the size and checksum header before a stream.
 */
#include "assets/inflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/packed.h"

namespace tessarine::assets {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes a stream bit by bit as RFC 1951 lays it out: numbers least significant bit first,
// Huffman codes most significant bit first.
class Bits {
public:
    // `block(true, 1)` writes 1 for the last block, then 1, 0 for the type, so the low three bits
    // of the byte are 011.
    Bits& number(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bit((value >> i) & 1);
        return *this;
    }
    // The decoder takes a code one bit at a time from its top, so the highest bit has to go out
    // first, the reverse of `number`.
    Bits& code(std::uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1);
        return *this;
    }
    // Whole bytes from the next byte boundary on, as a stored block has them.
    Bits& bytes(const Bytes& values) {
        // Marking the current byte full leaves its unused bits 0. It stays marked after the bytes
        // are added, so a block header that follows starts a new byte instead of changing the last
        // stored one.
        used_ = 8;
        for (const unsigned char value : values) {
            bytes_.push_back(value);
        }
        return *this;
    }
    // A block header: whether it is the last one, and its type (0 stored, 1 fixed, 2 dynamic).
    Bits& block(bool last, int type) { return number(last ? 1 : 0, 1).number(type, 2); }
    // Symbols of the fixed code: a literal byte, a length symbol (257 to 287), a distance
    // symbol (0 to 31) and the end of block.
    Bits& literal(unsigned char value) {
        // Literals 0 to 143 have the eight-bit codes from 0x30 and 144 to 255 the nine-bit codes
        // from 0x190: 'a' is 97, so its code is 0x30 + 97 = 0x91.
        return value < 144 ? code(0x30 + value, 8) : code(0x190 + value - 144, 9);
    }
    Bits& length_symbol(int symbol) {
        // Symbols up to 279 have seven bits and count on from the end of block's code 0, so 257 is
        // 0000001; 280 to 287 have eight bits from 0xc0.
        return symbol < 280 ? code(symbol - 256, 7) : code(0xc0 + symbol - 280, 8);
    }
    // This writes no extra bits, and neither does `length_symbol`; a symbol that has some needs a
    // `number` call after it.
    Bits& distance_symbol(int symbol) { return code(symbol, 5); }
    Bits& end_of_block() { return code(0, 7); }

    Bytes done() const { return bytes_; }

private:
    void bit(std::uint32_t value) {
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        // The first bit of a byte goes to its lowest place, and `used_` is both the place of the
        // next bit and the count of those taken.
        bytes_.back() = static_cast<unsigned char>(bytes_.back() | value << used_++);
    }

    Bytes bytes_;
    // Starting as full makes the first bit open a byte.
    int used_ = 8;
};

// A refusal becomes a text that no case expects, so a failed comparison shows it beside the
// expected bytes.
std::string expand(const Bytes& stream, std::size_t size) {
    return inflate(stream, size).value_or("(refused)");
}

// Streams that zlib's deflate wrote (Python's zlib.compressobj with wbits=-15).
const std::string kBoards =
    "Your boards stay where they are. Tessarine keeps every board as a .tessarine file in the "
    "boards folder; the uninstall leaves them unless you ask it to wipe them, and the setup counts "
    "the boards it finds there before it installs.";
const Bytes kBoardsDynamic = {
    0x4d, 0x8e, 0x4b, 0x0e, 0xc3, 0x20, 0x0c, 0x44, 0xaf, 0x32, 0x07, 0xa8, 0x72, 0x81, 0x5e, 0xa3,
    0x9b, 0x2e, 0x9d, 0x32, 0x28, 0xa8, 0x04, 0x22, 0x0c, 0x89, 0xb8, 0x7d, 0x1d, 0xfa, 0x51, 0x57,
    0x96, 0x9e, 0xfc, 0x66, 0xe6, 0x9e, 0x5b, 0xc1, 0x9c, 0xa5, 0x38, 0x85, 0x56, 0xe9, 0x38, 0x16,
    0x16, 0xa2, 0x2e, 0xec, 0x90, 0xc2, 0x09, 0x37, 0xaa, 0x4a, 0x09, 0x89, 0x78, 0x92, 0x9b, 0x82,
    0x3b, 0x4b, 0x7f, 0x1b, 0x10, 0x85, 0x60, 0xaa, 0xbf, 0x0f, 0x1f, 0x22, 0x11, 0xd2, 0x69, 0x7f,
    0x33, 0x7d, 0x8e, 0x8e, 0xe5, 0x3a, 0x50, 0x4b, 0x21, 0x59, 0x47, 0x8c, 0x88, 0x94, 0x9d, 0x7a,
    0xc2, 0xd5, 0x68, 0xb4, 0x00, 0xf4, 0xdc, 0x2c, 0xef, 0x89, 0x50, 0x51, 0x33, 0x8e, 0xb0, 0x8d,
    0x11, 0xeb, 0x05, 0x92, 0xdc, 0xb0, 0x95, 0xb5, 0x6d, 0x78, 0xe4, 0x96, 0xaa, 0xfe, 0x37, 0x98,
    0xe0, 0x43, 0x72, 0x83, 0xd9, 0xf2, 0x99, 0x3e, 0xdb, 0x31, 0xfa, 0x29, 0xd3, 0xe9, 0x05};

struct StreamCase {
    const char* what;
    Bytes stream;
    std::string expanded;
};

// The hand-built copy of length symbol 257 is three bytes long and distance symbol 0 is one byte
// back, so 'a' becomes "aaaa". The streams of several blocks check that the reader finds the next
// header both after a stored block, at a byte boundary, and after a compressed one.
TEST(Inflate, ExpandsEachKindOfBlock) {
    const std::vector<StreamCase> cases = {
        {"nothing: one fixed block with only its end", {0x03, 0x00}, ""},
        {"a stored block", {0x01, 0x06, 0x00, 0xf9, 0xff, 'b', 'o', 'a', 'r', 'd', 's'}, "boards"},
        {"a fixed block with a copy",
         {0x0b, 0x49, 0x2d, 0x2e, 0x4e, 0x2c, 0xca, 0xcc, 0x4b, 0x55, 0x08, 0xc1, 0x64, 0x01, 0x00},
         "Tessarine Tessarine Tessarine"},
        {"copies that overlap what they write", {0x4b, 0x4c, 0x1c, 0x05, 0xc4, 0x02, 0x00},
         std::string(300, 'a')},
        {"a dynamic block", kBoardsDynamic, kBoards},
        {"a fixed block, an empty stored block of a full flush, another fixed block",
         {0x4a, 0xcb, 0x2c, 0x2a, 0x2e, 0x51, 0x48, 0xca, 0xc9, 0x4f, 0xce, 0xd6, 0x51, 0x00, 0x00, 0x00, 0x00,
          0xff, 0xff, 0x2b, 0x4e, 0x4d, 0xce, 0xcf, 0x4b, 0x51, 0x48, 0xca, 0xc9, 0x4f, 0xce, 0x06, 0x00},
         "first block, second block"},
        {"a copy from one byte back", Bits().block(true, 1).literal('a').length_symbol(257)
                                          .distance_symbol(0).end_of_block().done(),
         "aaaa"},
        {"a stored block that is not the last, then a fixed one",
         Bits().block(false, 0).bytes({0x02, 0x00, 0xfd, 0xff, 'o', 'k'}).block(true, 1)
             .literal('!').end_of_block().done(),
         "ok!"},
    };
    for (const StreamCase& c : cases) {
        EXPECT_EQ(expand(c.stream, c.expanded.size()), c.expanded) << c.what;
    }
}

// One byte too few is refused when the output would pass the size, one too many at the end of the
// stream. For 2^40 bytes, `inflate` divides by 1032, the most one input byte can give, and the
// quotient of over a billion exceeds the stream's length.
TEST(Inflate, RefusesAnotherSizeThanTheStreamGives) {
    for (const std::size_t size : {kBoards.size() - 1, kBoards.size() + 1, std::size_t{0}}) {
        EXPECT_FALSE(inflate(kBoardsDynamic, size)) << size;
    }
    // Far more than the stream could ever expand to is refused before anything is made.
    EXPECT_FALSE(inflate(kBoardsDynamic, std::size_t{1} << 40));
}

// The text is shorter than 1032 bytes, so even the empty cut gets past that early size bound and
// is refused only when the block header cannot be read.
TEST(Inflate, RefusesEveryStreamCutShort) {
    for (std::size_t length = 0; length < kBoardsDynamic.size(); ++length) {
        const Bytes cut(kBoardsDynamic.begin(), kBoardsDynamic.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(inflate(cut, kBoards.size())) << length << " of " << kBoardsDynamic.size();
    }
}

TEST(Inflate, RefusesBytesAfterTheLastBlock) {
    Bytes stream = kBoardsDynamic;
    stream.push_back(0x00);
    EXPECT_FALSE(inflate(stream, kBoards.size()));
}

// A dynamic block with no symbol but its end: 257 literal/length code lengths, all 0 but the
// end's (`end_length`), then the one distance code's length. Its code-length code gives 18
// (a run of zeros) one bit and 0, 1, 2 and 3 three bits each.
Bytes only_an_end(int end_length, int distance_length) {
    Bits bits;
    // The counts are stored less their minimum: 0 stands for 257 literal/length codes, 0 for one
    // distance code and 14 for 18 code-length codes. The 19th, for symbol 15, is not sent and
    // stays 0.
    bits.block(true, 2).number(0, 5).number(0, 5).number(14, 4);
    // Code lengths in their order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1.
    for (const int length : {0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0, 3}) {
        bits.number(length, 3);
    }
    // One code of one bit and four of three fill the space exactly: 1/2 + 4/8 = 1. Symbol 18 gets
    // 0, and lengths 0 to 3 get 100, 101, 110 and 111 in order.
    const auto length_code = [&bits](int length) { bits.code(0b100 + length, 3); };
    // A run of symbol 18 is at most 138 long, its seven extra bits counting from 11, so the 256
    // zeros before the end's length take two runs: 138 + 118.
    bits.code(0, 1).number(138 - 11, 7).code(0, 1).number(118 - 11, 7);  // 256 zeros
    length_code(end_length);
    length_code(distance_length);
    // With an `end_length` of 0 this writes nothing, as the end then has no code.
    bits.code(0, end_length);  // the end of the block, the only code
    return bits.done();
}

TEST(Inflate, RefusesWhatZlibRefuses) {
    // Length symbol 286 does have a fixed code, but the table of lengths stops at 285, while
    // distance symbol 30 has no code in the decoder at all. Three one-bit codes need more than the
    // two there are; a single one leaves half the space unused, which is refused for the
    // code-length code though it is taken for the other two.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"block type 3", Bits().block(true, 3).done()},
        {"a stored block's length without its complement",
         Bits().block(true, 0).bytes({0x01, 0x00, 0xff, 0xff, 'x'}).done()},
        {"a stored block longer than the stream", Bits().block(true, 0).bytes({0x05, 0x00, 0xfa, 0xff, 'a', 'b'}).done()},
        {"a distance before the first byte",
         Bits().block(true, 1).literal('a').length_symbol(257).distance_symbol(1).end_of_block().done()},
        {"the fixed code's length symbol 286",
         Bits().block(true, 1).literal('a').length_symbol(286).distance_symbol(0).end_of_block().done()},
        {"the fixed code's distance symbol 30",
         Bits().block(true, 1).literal('a').length_symbol(257).distance_symbol(30).end_of_block().done()},
        {"more than 286 literal/length codes", Bits().block(true, 2).number(30, 5).number(0, 5).number(0, 4).done()},
        {"more than 30 distance codes", Bits().block(true, 2).number(0, 5).number(30, 5).number(0, 4).done()},
        {"a code-length code with more codes than its space",
         Bits().block(true, 2).number(0, 5).number(0, 5).number(0, 4).number(1, 3).number(1, 3)
             .number(1, 3).number(0, 3).done()},
        {"a code-length code that leaves space unused",
         Bits().block(true, 2).number(0, 5).number(0, 5).number(0, 4).number(1, 3).number(0, 3)
             .number(0, 3).number(0, 3).code(0, 1).done()},
        {"a literal/length code without the end of block", only_an_end(0, 0)},
        {"an incomplete literal/length code of one two-bit code", only_an_end(2, 0)},
        {"an incomplete distance code of one two-bit code", only_an_end(1, 2)},
    };
    for (const auto& [what, stream] : cases) {
        // The size a lenient decoder would reach differs by case: 0 for a block with only its end,
        // 1 for the stored 'x', 4 for a literal and a copy of three. Trying these keeps such cases
        // from being refused merely for a wrong size.
        for (const std::size_t size : {0, 1, 4}) {
            EXPECT_FALSE(inflate(stream, size)) << what << ", " << size << " bytes";
        }
    }
}

TEST(Inflate, TakesTheIncompleteCodesThatZlibTakes) {
    // A single one-bit code, for the literals and lengths or for the distances, and a distance
    // code with no code at all.
    EXPECT_EQ(expand(only_an_end(1, 0), 0), "");
    // The block ends without a copy, so the distance code is built and checked but never used to
    // decode.
    EXPECT_EQ(expand(only_an_end(1, 1), 0), "");
}

Bytes packed(std::uint32_t size, std::uint32_t crc, const Bytes& stream) {
    Bytes bytes;
    for (const std::uint32_t value : {size, crc}) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

// The checksum case has a stream that still expands, so only the CRC comparison can refuse it; the
// size case already fails in `inflate`.
TEST(Unpack, GivesTheBytesOfTheRecordedSizeAndChecksum) {
    EXPECT_EQ(crc32("123456789"), 0xcbf43926u);  // the check value of CRC-32/ISO-HDLC
    EXPECT_EQ(crc32(""), 0u);
    const std::uint32_t crc = crc32(kBoards);
    const auto size = static_cast<std::uint32_t>(kBoards.size());
    EXPECT_EQ(unpack(packed(size, crc, kBoardsDynamic)), kBoards);

    EXPECT_FALSE(unpack(packed(size, crc ^ 1, kBoardsDynamic))) << "another checksum";
    EXPECT_FALSE(unpack(packed(size + 1, crc, kBoardsDynamic))) << "another size";
    Bytes damaged = packed(size, crc, kBoardsDynamic);
    // Index 40 lies past the eight header bytes, so the change is in the stream and not in the
    // recorded size or checksum.
    damaged[40] ^= 0x10;
    EXPECT_FALSE(unpack(damaged)) << "a changed bit";
    for (std::size_t length = 0; length < 8; ++length) {
        EXPECT_FALSE(unpack(Bytes(length, 0))) << "a header of " << length << " bytes";
    }
    // Empty data has size 0 and CRC 0, so an all-zero header is valid here, and the result is an
    // empty string rather than nothing.
    EXPECT_EQ(unpack(packed(0, 0, {0x03, 0x00})), "");
}

}  // namespace
}  // namespace tessarine::assets
