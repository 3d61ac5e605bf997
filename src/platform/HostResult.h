// What every call to the host gives back: done, with its value if it has
// one, or the host's error number (an errno value on every host). The caller
// decides what a failure means; platform/ never raises.
#pragma once

#include <utility>

namespace keldran {

class [[nodiscard]] HostStatus {
  public:
    constexpr HostStatus() = default;  // done
    // The host's error number; 0 means done.
    explicit constexpr HostStatus(int error) : error_(error) {}

    constexpr bool ok() const { return error_ == 0; }
    constexpr int error() const { return error_; }

  private:
    int error_ = 0;
};

template <class T>
class [[nodiscard]] HostResult {
  public:
    HostResult(T value) : value_(std::move(value)) {}
    // A failed status; a status that is done gives a default value.
    HostResult(HostStatus status) : error_(status.error()) {}

    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    HostStatus status() const { return HostStatus(error_); }

    // Meaningful only when ok().
    T& value() & { return value_; }
    const T& value() const& { return value_; }
    T&& value() && { return std::move(value_); }

  private:
    T value_{};
    int error_ = 0;
};

}  // namespace keldran
