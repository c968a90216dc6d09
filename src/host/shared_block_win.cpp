#include <algorithm>
#include <cstring>

#include "host/handles.h"
#include "host/shared_block.h"
#include "host/windows.h"

namespace tessarine::host {

struct SharedBlock::Held {
    KernelHandle block;
    MappedView view;
    std::size_t size = 0;
};

SharedBlock::SharedBlock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
SharedBlock::SharedBlock(SharedBlock&&) noexcept = default;
SharedBlock& SharedBlock::operator=(SharedBlock&&) noexcept = default;
SharedBlock::~SharedBlock() = default;

std::optional<SharedBlock> SharedBlock::create(const std::wstring& name, std::size_t size) {
    KernelHandle block(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(size), name.c_str()));
    if (!block) return std::nullopt;
    MappedView view(MapViewOfFile(block.get(), FILE_MAP_WRITE, 0, 0, size));
    if (!view) return std::nullopt;
    return SharedBlock(std::make_unique<Held>(
        Held{.block = std::move(block), .view = std::move(view), .size = size}));
}

void SharedBlock::write(std::string_view bytes) {
    std::memcpy(held_->view.get(), bytes.data(), std::min(bytes.size(), held_->size));
}

struct SharedBlockReader::Held {
    KernelHandle block;
    MappedView view;
    std::size_t size = 0;
};

SharedBlockReader::SharedBlockReader(std::unique_ptr<Held> held) : held_(std::move(held)) {}
SharedBlockReader::SharedBlockReader(SharedBlockReader&&) noexcept = default;
SharedBlockReader& SharedBlockReader::operator=(SharedBlockReader&&) noexcept = default;
SharedBlockReader::~SharedBlockReader() = default;

std::optional<SharedBlockReader> SharedBlockReader::open(const std::wstring& name,
                                                         std::size_t size) {
    KernelHandle block(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!block) return std::nullopt;
    MappedView view(MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, size));
    if (!view) return std::nullopt;
    return SharedBlockReader(std::make_unique<Held>(
        Held{.block = std::move(block), .view = std::move(view), .size = size}));
}

std::string SharedBlockReader::read() const {
    return std::string(static_cast<const char*>(held_->view.get()), held_->size);
}

}  // namespace tessarine::host
