// A small block of memory known by its name to every process of the logon session: one process
// writes it, others read it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine::host {

// The writer's block, which lives as long as this object does.
class SharedBlock {
public:
    // A new block of `size` bytes named `name`, zero-filled; nothing when it cannot be made.
    [[nodiscard]] static std::optional<SharedBlock> create(const std::wstring& name,
                                                           std::size_t size);

    SharedBlock(SharedBlock&&) noexcept;
    SharedBlock& operator=(SharedBlock&&) noexcept;
    ~SharedBlock();

    // Writes `bytes` at the block's start: at most its size.
    void write(std::string_view bytes);

private:
    struct Held;
    explicit SharedBlock(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

// Another process's block, opened for reading.
class SharedBlockReader {
public:
    // The block named `name`, its first `size` bytes; nothing when there is none by that name.
    [[nodiscard]] static std::optional<SharedBlockReader> open(const std::wstring& name,
                                                               std::size_t size);

    SharedBlockReader(SharedBlockReader&&) noexcept;
    SharedBlockReader& operator=(SharedBlockReader&&) noexcept;
    ~SharedBlockReader();

    // The bytes as they are now, `size` of them; the writer may be writing them meanwhile.
    [[nodiscard]] std::string read() const;

private:
    struct Held;
    explicit SharedBlockReader(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;
};

}  // namespace tessarine::host
