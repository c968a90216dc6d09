// The native build shares no memory between processes: no block is made or found.
#include "host/shared_block.h"

namespace tessarine::host {

struct SharedBlock::Held {};
SharedBlock::SharedBlock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
SharedBlock::SharedBlock(SharedBlock&&) noexcept = default;
SharedBlock& SharedBlock::operator=(SharedBlock&&) noexcept = default;
SharedBlock::~SharedBlock() = default;
std::optional<SharedBlock> SharedBlock::create(const std::wstring&, std::size_t) {
    return std::nullopt;
}
void SharedBlock::write(std::string_view) {}

struct SharedBlockReader::Held {};
SharedBlockReader::SharedBlockReader(std::unique_ptr<Held> held) : held_(std::move(held)) {}
SharedBlockReader::SharedBlockReader(SharedBlockReader&&) noexcept = default;
SharedBlockReader& SharedBlockReader::operator=(SharedBlockReader&&) noexcept = default;
SharedBlockReader::~SharedBlockReader() = default;
std::optional<SharedBlockReader> SharedBlockReader::open(const std::wstring&, std::size_t) {
    return std::nullopt;
}
std::string SharedBlockReader::read() const { return {}; }

}  // namespace tessarine::host
