#include "platform/extended_length_path.hpp"

namespace hub::platform {

namespace {

constexpr std::u16string_view kPrefix = u"\\\\?\\";
constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxName = 255;

char16_t ascii_upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool is_drive_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool equals_ascii_ignoring_case(std::u16string_view text, std::string_view ascii) {
    if (text.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_upper(text[i]) != static_cast<char16_t>(ascii[i])) return false;
    }
    return true;
}

bool is_reserved_device(std::u16string_view name) {
    const std::size_t dot = name.rfind(u'.');
    std::u16string_view stem = name.substr(0, dot);
    while (!stem.empty() && (stem.back() == u' ' || stem.back() == u'.')) stem.remove_suffix(1);
    for (const std::string_view device : {"AUX", "NUL", "PRN", "CON"}) {
        if (equals_ascii_ignoring_case(stem, device)) return true;
    }
    if (stem.size() != 4 || stem[3] < u'1' || stem[3] > u'9') return false;
    const std::u16string_view head = stem.substr(0, 3);
    return equals_ascii_ignoring_case(head, "COM") || equals_ascii_ignoring_case(head, "LPT");
}

bool is_plain_name(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxName) return false;
    if (name.back() == u' ' || name.back() == u'.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20) return false;
        if (std::u16string_view(u"\"*/:<>?\\|").find(c) != std::u16string_view::npos) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return !is_reserved_device(name);
}

bool can_drop_prefix(std::u16string_view path) {
    if (path.size() > kMaxPath || !path.starts_with(kPrefix)) return false;
    const std::u16string_view drive_path = path.substr(kPrefix.size());
    if (drive_path.size() < 3 || !is_drive_letter(drive_path[0]) || drive_path[1] != u':' || drive_path[2] != u'\\') {
        return false;
    }
    std::u16string_view rest = drive_path.substr(3);
    while (!rest.empty()) {
        const std::size_t separator = rest.find(u'\\');
        if (!is_plain_name(rest.substr(0, separator))) return false;
        if (separator == std::u16string_view::npos) break;
        rest.remove_prefix(separator + 1);
        if (rest.empty()) return false;  // a trailing separator leaves an empty name
    }
    return true;
}

}  // namespace

std::u16string strip_extended_length_prefix(std::u16string_view path) {
    return std::u16string(can_drop_prefix(path) ? path.substr(kPrefix.size()) : path);
}

}  // namespace hub::platform
