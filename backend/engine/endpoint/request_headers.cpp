/*
 * Keeps header lines as name/value pairs in a vector, so that a name's values stay together and
 * the order stays stable. The block is joined with CRLF. Names are compared byte for byte, with
 * case kept.
 */
#include "engine/endpoint/request_headers.hpp"

#include <algorithm>

namespace hub {

void RequestHeaders::append(std::string_view name, std::string_view value) {
    const auto last_of_name =
        std::find_if(lines_.rbegin(), lines_.rend(), [&](const auto& line) { return line.first == name; });
    // base() of the reverse iterator points just past the name's last line, so the new value lands
    // right after it; a new name goes to the end.
    const auto position = last_of_name == lines_.rend() ? lines_.end() : last_of_name.base();
    lines_.emplace(position, std::string(name), std::string(value));
}

void RequestHeaders::remove(std::string_view name) {
    std::erase_if(lines_, [&](const auto& line) { return line.first == name; });
}

std::string RequestHeaders::block() const {
    std::string out;
    for (const auto& [name, value] : lines_) {
        if (!out.empty()) out += "\r\n";
        out += name + ": " + value;
    }
    return out;
}

bool is_valid_header_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        // Tab is allowed; CR, LF and every other byte below 0x20 are rejected.
        return (b < 0x20 && b != '\t') || b == 0x7F;
    });
}

}  // namespace hub
