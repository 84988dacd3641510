/*
 * Parses a version text by cutting off the build metadata after the first '+', then the
 * pre-release after the first '-' of what is left, then reading exactly three dot-separated
 * decimal numbers. Every failure gives the same "not a semantic version" text, which quotes the
 * whole input.
 */
#include "context/semver.hpp"

#include <charconv>

namespace hub::shell {

namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-].
bool is_identifier_list(std::string_view text) {
    // An empty list fails, so "1.2.3-" and "1.2.3+" are refused.
    if (text.empty()) return false;
    std::size_t part_length = 0;
    for (char c : text) {
        if (c == '.') {
            // A dot that starts the text or follows another dot fails here, as in ".a" or "a..b";
            // a trailing dot is caught by the final check.
            if (part_length == 0) return false;
            part_length = 0;
        } else if (is_identifier_char(c)) {
            ++part_length;
        } else {
            return false;
        }
    }
    return part_length > 0;
}

Result<std::uint64_t> parse_number(std::string_view part, std::string_view text) {
    std::uint64_t value = 0;
    // "0" passes but "01" is refused; an empty part passes this test and is caught by part.empty()
    // below.
    const bool leading_zero = part.size() > 1 && part.front() == '0';
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || leading_zero || ec != std::errc() || end != part.data() + part.size()) {
        return fail("not a semantic version: \"" + std::string(text) + "\"");
    }
    return value;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    const auto invalid = [&] { return fail("not a semantic version: \"" + std::string(text) + "\""); };
    std::string_view rest = text;
    SemVer version;

    // The '+' split comes first, so a '-' inside the build metadata stays there: "1.0.0+a-b" has
    // no pre-release.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build_metadata = std::string(rest.substr(plus + 1));
        if (!is_identifier_list(version.build_metadata)) return invalid();
        rest = rest.substr(0, plus);
    }
    // Only the first '-' splits, so "1.0.0-rc-1" keeps "rc-1" whole, since identifiers may contain
    // '-'.
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (!is_identifier_list(version.pre_release)) return invalid();
        rest = rest.substr(0, dash);
    }

    std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dot = rest.find('.');
        const bool last = i == 2;
        if (last != (dot == std::string_view::npos)) return invalid();
        auto number = parse_number(rest.substr(0, dot), text);
        if (!number) return number.failure();
        *fields[i] = *number;
        // For "1.20.3" the loop stores 1, 20 and 3, and rest becomes "20.3", then "3", then empty.
        rest = last ? std::string_view{} : rest.substr(dot + 1);
    }
    return version;
}

}  // namespace hub::shell
