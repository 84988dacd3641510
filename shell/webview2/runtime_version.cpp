/*
 * Decides whether a registered runtime version is new enough by parsing it into four unsigned
 * numbers and comparing them with the oldest supported version.
 */
#include "webview2/runtime_version.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

namespace hub::shell::webview {

namespace {

using Version = std::array<std::uint32_t, 4>;

std::optional<Version> parse_version(std::string_view text) {
    Version version{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < version.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != '.') return std::nullopt;
            ++at;
        }
        // A number beyond the 32-bit range fails as out of range, so the whole text is rejected.
        const auto [stop, error] = std::from_chars(at, end, version[i]);
        if (error != std::errc() || stop == at) return std::nullopt;
        at = stop;
    }
    if (at != end) return std::nullopt;
    return version;
}

}  // namespace

bool runtime_version_usable(std::string_view version) {
    const auto parsed = parse_version(version);
    return parsed && *parsed >= *parse_version(kOldestRuntimeVersion);
}

}  // namespace hub::shell::webview
