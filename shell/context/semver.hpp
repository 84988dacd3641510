#pragma once
// Semantic versions (SemVer 2.0.0), parsed from fixed texts of the application context.

#include <cstdint>
#include <string>
#include <string_view>

#include "result/result.hpp"

namespace hub::shell {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build_metadata;

    bool operator==(const SemVer&) const = default;
};

Result<SemVer> parse_semver(std::string_view text);

}  // namespace hub::shell
