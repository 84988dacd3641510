#include "deadline.hpp"

#include <algorithm>

namespace hub::platform {

long long milliseconds_until(std::chrono::steady_clock::time_point deadline, long long longest) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::clamp<long long>(left.count(), 0, longest);
}

bool deadline_reached(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    return deadline && std::chrono::steady_clock::now() >= *deadline;
}

}  // namespace hub::platform
