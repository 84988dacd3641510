#pragma once
// Errors as values: a Result holds either the value or one failure, a human-readable text
// and, where the failure comes from the system, its error code.

#include <cassert>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace hub {

struct Failure {
    std::string message;
    // The error behind the failure, for callers that decide by it (a missing file, a name
    // that is taken); empty where the text is all there is.
    std::error_code code;
};

inline Failure fail(std::string message) { return Failure{std::move(message), {}}; }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return failure().message; }
    const std::error_code& error_code() const { return failure().code; }
    const Failure& failure() const { assert(!ok()); return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& error() const { return failure().message; }
    const std::error_code& error_code() const { return failure().code; }
    const Failure& failure() const { assert(!ok_); return failure_; }

private:
    Failure failure_;
    bool ok_ = true;
};

using Status = Result<void>;

}  // namespace hub

// Returns from the enclosing function, which answers a Result or a Status, with the failure
// of the Result or Status that `expression` gives; goes on when it succeeded. For calls whose
// value is not needed.
#define HUB_TRY(expression)                                                  \
    do {                                                                     \
        if (auto&& hub_try_outcome_ = (expression); !hub_try_outcome_) {     \
            return hub_try_outcome_.failure();                               \
        }                                                                    \
    } while (false)
