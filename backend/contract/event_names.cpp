#include "contract/event_names.hpp"

#include "common/unicode.hpp"
#include "text/utf8.hpp"

namespace hub {

bool is_valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    while (!name.empty()) {
        const auto d = utf8::decode_front(name);
        if (!d) return false;
        const char32_t c = d->cp;
        if (!(unicode::is_letter_or_digit(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
        name.remove_prefix(d->length);
    }
    return true;
}

std::optional<CheckedEventName> CheckedEventName::check(std::string name) {
    if (!is_valid_event_name(name)) return std::nullopt;
    return CheckedEventName(std::move(name));
}

}  // namespace hub
