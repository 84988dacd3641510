#include "engine/pretty_json.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace hub {

namespace {

constexpr std::size_t kIndentWidth = 2;

void new_line(std::string& out, std::size_t depth) {
    out += '\n';
    out.append(depth * kIndentWidth, ' ');
}

template <typename J>
Status write_value(const J& value, std::size_t depth, std::string& out);

// Writes the members (or elements) of a non-empty object or array, one per line.
template <typename J>
Status write_children(const J& container, std::size_t depth, std::string& out) {
    const bool object = container.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = container.begin(); it != container.end(); ++it) {
        if (!first) out += ',';
        first = false;
        new_line(out, depth + 1);
        if (object) {
            out += json::quote(it.key());
            out += ": ";
        }
        if (auto written = write_value(it.value(), depth + 1, out); !written) return written;
    }
    new_line(out, depth);
    out += object ? '}' : ']';
    return {};
}

template <typename J>
Status write_value(const J& value, std::size_t depth, std::string& out) {
    using Type = typename J::value_t;
    switch (value.type()) {
        case Type::object:
        case Type::array:
            if (value.empty()) {
                out += value.is_object() ? "{}" : "[]";
                return {};
            }
            return write_children(value, depth, out);
        case Type::string:
            out += json::quote(value.template get_ref<const typename J::string_t&>());
            return {};
        case Type::boolean:
            out += value.template get<bool>() ? "true" : "false";
            return {};
        case Type::null:
            out += "null";
            return {};
        case Type::number_integer:
            out += std::to_string(value.template get<std::int64_t>());
            return {};
        case Type::number_unsigned:
            out += std::to_string(value.template get<std::uint64_t>());
            return {};
        case Type::number_float:
            if (auto text = shortest_number_text(value.template get<double>())) {
                out += *text;
                return {};
            }
            return fail("number out of range");
        default:
            return fail("value that JSON cannot hold");
    }
}

template <typename J>
Result<std::string> pretty_text(const J& value) {
    std::string out;
    if (auto written = write_value(value, 0, out); !written) return written.failure();
    return out;
}

}  // namespace

Result<std::string> pretty_json_text(const json::Json& value) { return pretty_text(value); }
Result<std::string> pretty_json_text(const json::OrderedJson& value) { return pretty_text(value); }

std::optional<std::string> shortest_number_text(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Scientific form gives the shortest digits: "-d.ddde+XX".
    char buffer[64];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(converted.ptr - buffer));

    std::string out;
    if (scientific.front() == '-') {
        out += '-';
        scientific.remove_prefix(1);
    }
    const std::size_t e = scientific.find('e');
    std::string digits(1, scientific.front());
    if (e > 1) digits += scientific.substr(2, e - 2);
    std::string_view exponent_text = scientific.substr(e + 1);
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The decimal point stands `point` digits after the first digit.
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;
    if (point >= length && point <= 16) {
        out += digits;
        out.append(static_cast<std::size_t>(point - length), '0');
        out += ".0";
    } else if (point > 0 && point <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out += digits.front();
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(exponent);
    }
    return out;
}

}  // namespace hub
