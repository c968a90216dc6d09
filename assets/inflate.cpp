#include "assets/inflate.h"

#include <array>
#include <cstdint>

namespace tessarine::assets {
namespace {

constexpr int kMaxCodeLength = 15;
constexpr std::size_t kLiteralLengthSymbols = 288;  // the fixed code's; a dynamic one has <= 286
constexpr std::size_t kDistanceSymbols = 30;
constexpr std::size_t kCodeLengthSymbols = 19;

// A length or distance symbol's base value and the number of extra bits that follow it.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10,  11, 13,
                                                       15, 17, 19, 23, 27, 31, 35, 43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, kDistanceSymbols> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, kDistanceSymbols> kDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the code lengths of its code-length code.
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The most that one input byte can expand to: a length of 258 takes at least a one-bit length
// code and a one-bit distance code, so a byte holds at most four of them.
constexpr std::size_t kMostBytesPerByte = 4 * 258;

// The bits of the stream, least significant first. Between reads fewer than 8 bits wait in
// `held_`, all of them from the byte before `next_`.
class BitReader {
public:
    explicit BitReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    // The next `count` (at most 16) bits as a number, or false when the stream ends first.
    bool read(int count, std::uint32_t& value) {
        while (held_count_ < count) {
            if (next_ == bytes_.size()) return false;
            held_ |= std::uint32_t{bytes_[next_++]} << held_count_;
            held_count_ += 8;
        }
        value = held_ & ((std::uint32_t{1} << count) - 1);
        held_ >>= count;
        held_count_ -= count;
        return true;
    }

    // Drops the rest of the byte begun, as a stored block does before its lengths.
    void skip_to_byte() {
        held_ = 0;
        held_count_ = 0;
    }

    // The next whole byte, or false at the end; only after skip_to_byte.
    bool read_byte(unsigned char& byte) {
        if (next_ == bytes_.size()) return false;
        byte = bytes_[next_++];
        return true;
    }

    bool at_end() const { return next_ == bytes_.size(); }

private:
    std::span<const unsigned char> bytes_;
    std::size_t next_ = 0;
    std::uint32_t held_ = 0;
    int held_count_ = 0;
};

// A canonical Huffman code: how many codes there are of each length, and the symbols ordered by
// code.
struct Code {
    std::array<std::uint16_t, kMaxCodeLength + 1> count{};
    std::array<std::uint16_t, kLiteralLengthSymbols> symbol{};
    std::size_t symbols = 0;  // how many symbols have a code
};

enum class Fill { complete, incomplete, oversubscribed };

// Builds the code of the given code lengths (0: no code) and says whether its codes fill the
// code space exactly, leave some of it unused or need more than there is.
Fill build(Code& code, std::span<const std::uint8_t> lengths) {
    code = Code{};
    for (const std::uint8_t length : lengths) ++code.count[length];
    code.symbols = lengths.size() - code.count[0];
    code.count[0] = 0;
    int left = 1;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        left = left * 2 - code.count[length];
        if (left < 0) return Fill::oversubscribed;
    }
    std::array<std::uint16_t, kMaxCodeLength + 1> offset{};
    for (int length = 1; length < kMaxCodeLength; ++length) {
        offset[length + 1] = offset[length] + code.count[length];
    }
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] != 0) code.symbol[offset[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
    }
    return left == 0 ? Fill::complete : Fill::incomplete;
}

// zlib takes an incomplete literal/length or distance code only when it is a single code of one
// bit, and a distance code with no codes at all (an error only once a distance is needed).
bool usable(const Code& code, Fill fill) {
    return fill == Fill::complete ||
           (fill == Fill::incomplete && (code.symbols == 0 || (code.symbols == 1 && code.count[1] == 1)));
}

// The next symbol in `code`, or -1 when the stream ends or the bits are no code of it.
int decode(BitReader& in, const Code& code) {
    int bits = 0;   // the bits read so far, first bit highest
    int first = 0;  // the first code of the current length
    int index = 0;  // where the current length's symbols begin
    for (int length = 1; length <= kMaxCodeLength; ++length) {
        std::uint32_t bit = 0;
        if (!in.read(1, bit)) return -1;
        bits |= static_cast<int>(bit);
        const int count = code.count[length];
        if (bits - first < count) return code.symbol[index + (bits - first)];
        index += count;
        first = (first + count) << 1;
        bits <<= 1;
    }
    return -1;
}

class Inflater {
public:
    Inflater(std::span<const unsigned char> stream, std::size_t size) : in_(stream), size_(size) {
        out_.reserve(size);
    }

    std::optional<std::string> run() {
        for (bool last = false; !last;) {
            std::uint32_t header = 0;
            if (!in_.read(3, header)) return std::nullopt;
            last = (header & 1) != 0;
            bool ok = false;
            switch (header >> 1) {
                case 0: ok = stored(); break;
                case 1: ok = fixed(); break;
                case 2: ok = dynamic(); break;
                default: break;
            }
            if (!ok) return std::nullopt;
        }
        if (!in_.at_end() || out_.size() != size_) return std::nullopt;
        return std::move(out_);
    }

private:
    bool stored() {
        in_.skip_to_byte();
        std::array<unsigned char, 4> lengths{};
        for (unsigned char& byte : lengths) {
            if (!in_.read_byte(byte)) return false;
        }
        const unsigned length = lengths[0] | (lengths[1] << 8);
        const unsigned complement = lengths[2] | (lengths[3] << 8);
        if (length != (~complement & 0xffffu) || length > size_ - out_.size()) return false;
        for (unsigned i = 0; i < length; ++i) {
            unsigned char byte = 0;
            if (!in_.read_byte(byte)) return false;
            out_.push_back(static_cast<char>(byte));
        }
        return true;
    }

    bool fixed() {
        std::array<std::uint8_t, kLiteralLengthSymbols + kDistanceSymbols> lengths{};
        for (std::size_t symbol = 0; symbol < kLiteralLengthSymbols; ++symbol) {
            lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        }
        for (std::size_t symbol = 0; symbol < kDistanceSymbols; ++symbol) {
            lengths[kLiteralLengthSymbols + symbol] = 5;
        }
        // The distance code leaves the patterns of symbols 30 and 31 unused: they are no code.
        build(literals_, std::span(lengths).first(kLiteralLengthSymbols));
        build(distances_, std::span(lengths).subspan(kLiteralLengthSymbols));
        return codes();
    }

    bool dynamic() {
        std::uint32_t literal_count = 0;
        std::uint32_t distance_count = 0;
        std::uint32_t code_length_count = 0;
        if (!in_.read(5, literal_count) || !in_.read(5, distance_count) ||
            !in_.read(4, code_length_count)) {
            return false;
        }
        literal_count += 257;
        distance_count += 1;
        code_length_count += 4;
        if (literal_count > 286 || distance_count > kDistanceSymbols) return false;

        std::array<std::uint8_t, kCodeLengthSymbols> code_lengths{};
        for (std::uint32_t i = 0; i < code_length_count; ++i) {
            std::uint32_t length = 0;
            if (!in_.read(3, length)) return false;
            code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
        }
        Code code_length_code;
        if (build(code_length_code, code_lengths) != Fill::complete) return false;

        std::array<std::uint8_t, 286 + kDistanceSymbols> lengths{};
        const std::uint32_t total = literal_count + distance_count;
        for (std::uint32_t index = 0; index < total;) {
            const int symbol = decode(in_, code_length_code);
            if (symbol < 0) return false;
            if (symbol < 16) {
                lengths[index++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            std::uint32_t times = 0;
            if (symbol == 16) {
                if (index == 0 || !in_.read(2, times)) return false;
                repeated = lengths[index - 1];
                times += 3;
            } else if (symbol == 17) {
                if (!in_.read(3, times)) return false;
                times += 3;
            } else {
                if (!in_.read(7, times)) return false;
                times += 11;
            }
            if (times > total - index) return false;
            for (; times > 0; --times) lengths[index++] = repeated;
        }
        if (lengths[256] == 0) return false;  // no end of block

        const auto literal_lengths = std::span(lengths).first(literal_count);
        const auto distance_lengths = std::span(lengths).subspan(literal_count, distance_count);
        return usable(literals_, build(literals_, literal_lengths)) &&
               usable(distances_, build(distances_, distance_lengths)) && codes();
    }

    // The symbols of one compressed block, to its end of block.
    bool codes() {
        for (;;) {
            const int symbol = decode(in_, literals_);
            if (symbol < 0) return false;
            if (symbol < 256) {
                if (out_.size() == size_) return false;
                out_.push_back(static_cast<char>(symbol));
                continue;
            }
            if (symbol == 256) return true;
            const std::size_t length_symbol = static_cast<std::size_t>(symbol) - 257;
            if (length_symbol >= kLengthBase.size()) return false;
            std::uint32_t extra = 0;
            if (!in_.read(kLengthExtra[length_symbol], extra)) return false;
            const std::size_t length = kLengthBase[length_symbol] + extra;

            const int distance_symbol = decode(in_, distances_);
            if (distance_symbol < 0 || distance_symbol >= static_cast<int>(kDistanceSymbols)) return false;
            if (!in_.read(kDistanceExtra[distance_symbol], extra)) return false;
            const std::size_t distance = kDistanceBase[distance_symbol] + extra;

            if (distance > out_.size() || length > size_ - out_.size()) return false;
            // A copy may overlap what it writes (a distance shorter than the length repeats).
            const std::size_t from = out_.size() - distance;
            for (std::size_t i = 0; i < length; ++i) out_.push_back(out_[from + i]);
        }
    }

    BitReader in_;
    std::size_t size_;
    std::string out_;
    Code literals_;
    Code distances_;
};

}  // namespace

std::optional<std::string> inflate(std::span<const unsigned char> stream, std::size_t size) {
    if (size / kMostBytesPerByte > stream.size()) return std::nullopt;
    return Inflater(stream, size).run();
}

}  // namespace tessarine::assets
