// A mutex known by its name to every process of the logon session, held for the life of the
// object that took it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tessarine::host {

class NamedMutex {
public:
    // The mutex named `name`, or nothing when another holds it (a process of this user's, or one
    // of this user's elevated ones, whose mutex this process may not open). A mutex that cannot be
    // made for any other reason is taken as free: an empty hold, which holds nothing.
    [[nodiscard]] static std::optional<NamedMutex> take(const std::wstring& name);

    NamedMutex(NamedMutex&&) noexcept;
    NamedMutex& operator=(NamedMutex&&) noexcept;
    ~NamedMutex();

    // Lets the next process take the name while this one goes on. A second release does nothing.
    void release();

private:
    // On Windows the mutex handle: the name lives as long as a handle to it is open.
    struct Held;
    explicit NamedMutex(std::unique_ptr<Held> held);
    std::unique_ptr<Held> held_;  // empty once released
};

}  // namespace tessarine::host
