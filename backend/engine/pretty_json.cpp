/*
 * Writes JSON values as indented text and formats doubles in their shortest round-trip decimal
 * form. pretty_text walks the value with an explicit stack: it opens each non-empty container and
 * hands every other value to write_leaf, which uses shortest_number_text for doubles. The first
 * value that cannot be written ends the walk with its failure.
 */
#include "engine/pretty_json.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace hub {

namespace {

constexpr std::size_t kIndentWidth = 2;

// Starts a line indented two spaces per open container: depth 2 gives a line feed and four spaces.
void new_line(std::string& out, std::size_t depth) {
    out += '\n';
    out.append(depth * kIndentWidth, ' ');
}

// A value that is not a non-empty object or array: written on the current line.
template <typename J>
Status write_leaf(const J& value, std::string& out) {
    using Type = typename J::value_t;
    switch (value.type()) {
        // Only empty containers reach here, so they stay on one line as {} or [] instead of
        // opening a level.
        case Type::object:
            out += "{}";
            return {};
        case Type::array:
            out += "[]";
            return {};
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

// Walks the value with a stack of its open containers rather than by recursion, so no
// document can exhaust the thread's stack; nesting beyond the reader's limit fails.
template <typename J>
Result<std::string> pretty_text(const J& root) {
    struct OpenContainer {
        const J* container;
        typename J::const_iterator next;
    };
    std::vector<OpenContainer> open;
    std::string out;
    const J* value = &root;
    for (;;) {
        // Checked before a container is opened, empty ones included, so the stack never holds more
        // than json::kMaxNestingDepth entries.
        if (value->is_structured() && open.size() >= json::kMaxNestingDepth) return fail(json::too_deeply_nested());
        if (value->is_structured() && !value->empty()) {
            out += value->is_object() ? '{' : '[';
            open.push_back({value, value->cbegin()});
        } else if (auto written = write_leaf(*value, out); !written) {
            return written.failure();
        }
        // Closes every container whose members are all written, then moves to the next member.
        for (value = nullptr; !value;) {
            if (open.empty()) return out;
            OpenContainer& top = open.back();
            // Popping first indents the closing bracket at the depth of the line that opened its
            // container.
            if (top.next == top.container->cend()) {
                const bool object = top.container->is_object();
                open.pop_back();
                new_line(out, open.size());
                out += object ? '}' : ']';
                continue;
            }
            // Commas go only between members, at the end of the previous member's last line.
            if (top.next != top.container->cbegin()) out += ',';
            new_line(out, open.size());
            if (top.container->is_object()) {
                out += json::quote(top.next.key());
                out += ": ";
            }
            value = &*top.next;
            ++top.next;
        }
    }
}

}  // namespace

Result<std::string> pretty_json_text(const json::Json& value) { return pretty_text(value); }
Result<std::string> pretty_json_text(const json::OrderedJson& value) { return pretty_text(value); }

std::optional<std::string> shortest_number_text(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Scientific form gives the shortest digits: "-d.ddde+XX".
    char buffer[64];
    // Without a precision, scientific to_chars gives the fewest digits that read back as the same
    // double: 1500.0 becomes "1.5e+03".
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(converted.ptr - buffer));

    std::string out;
    if (scientific.front() == '-') {
        out += '-';
        scientific.remove_prefix(1);
    }
    const std::size_t e = scientific.find('e');
    std::string digits(1, scientific.front());
    // Drops the decimal point: "1.5e+03" gives digits "15", while "1e+16" leaves just "1".
    if (e > 1) digits += scientific.substr(2, e - 2);
    std::string_view exponent_text = scientific.substr(e + 1);
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The decimal point stands `point` digits after the first digit.
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;
    // For 1500, point is 4 against 2 digits, so two zeros are padded: "1500.0". From 17 digits
    // before the point on, as with 1e16, the exponent form is used instead.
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
