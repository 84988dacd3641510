// Domain to ASCII: plain ASCII labels are only lower-cased, as the URL Standard allows;
// every other label goes through libidn2's UTS #46 (non-transitional) processing.
#include <idn2.h>

#include <memory>

#include "url/code_points.hpp"
#include "url/host.hpp"

namespace hub::url::detail {

namespace {

// The full stops that UTS #46 maps to "." before it splits a domain into labels.
bool is_label_separator(char32_t c) { return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

bool is_forbidden_domain_code_point(char32_t c) {
    switch (c) {
        case ' ': case '#': case '%': case '/': case ':': case '<': case '>': case '?': case '@':
        case '[': case '\\': case ']': case '^': case '|': case 0x7F:
            return true;
        default:
            return c <= 0x1F;
    }
}

bool is_ascii(std::u32string_view text) {
    for (const char32_t c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::string ascii_lowercase(std::u32string_view label) {
    std::string out;
    for (const char32_t c : label) out.push_back(static_cast<char>(ascii_lower(c)));
    return out;
}

bool starts_with_ace_prefix(std::string_view lowered) { return lowered.starts_with("xn--"); }

struct FreeIdn2Output {
    void operator()(char* text) const { idn2_free(text); }
};

Result<std::string> label_to_ascii(std::u32string_view label) {
    // ASCII labels map only by lower-casing; libidn2 sees them only to check an A-label.
    std::string input = is_ascii(label) ? ascii_lowercase(label) : utf8::from_code_points(label);
    if (is_ascii(label) && !starts_with_ace_prefix(input)) return input;

    char* raw_output = nullptr;
    const int rc = idn2_to_ascii_8z(input.c_str(), &raw_output, IDN2_NONTRANSITIONAL);
    const std::unique_ptr<char, FreeIdn2Output> output(raw_output);
    if (rc != IDN2_OK) return fail(std::string("invalid domain: ") + idn2_strerror(rc));
    return std::string(output.get());
}

}  // namespace

Result<std::string> domain_to_ascii(std::u32string_view domain) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= domain.size(); ++i) {
        if (i < domain.size() && !is_label_separator(domain[i])) continue;
        auto label = label_to_ascii(domain.substr(start, i - start));
        if (!label) return label;
        if (start > 0) result.push_back('.');
        result += *label;
        start = i + 1;
    }
    if (result.empty()) return fail("invalid domain: empty host");
    for (const char ch : result) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(ch))) {
            return fail("invalid domain: a character a domain may not hold");
        }
    }
    return result;
}

}  // namespace hub::url::detail
