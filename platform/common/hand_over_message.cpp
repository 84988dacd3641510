#include "platform/hand_over_message.hpp"

namespace hub::platform {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
}

std::string encode_hand_over(const HandOver& launch) {
    std::string text = launch.working_directory;
    for (const auto& argument : launch.arguments) {
        text += '|';
        text += argument;
    }
    text += '\0';
    return text;
}

HandOver decode_hand_over(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::string text = utf8_with_replacement(bytes);
    HandOver launch;
    std::size_t start = text.find('|');
    launch.working_directory = text.substr(0, start);
    while (start != std::string::npos) {
        const std::size_t next = text.find('|', start + 1);
        launch.arguments.push_back(text.substr(start + 1, next == std::string::npos ? next : next - start - 1));
        start = next;
    }
    return launch;
}

// The decoder of the Encoding Standard: a sequence that breaks off is replaced as far as it
// got, and the byte that broke it is read again.
std::string utf8_with_replacement(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t needed = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0) lower = 0xA0;
            if (lead == 0xED) upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0) lower = 0x90;
            if (lead == 0xF4) upper = 0x8F;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t seen = 1;
        while (seen <= needed && i + seen < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + seen]);
            if (next < lower || next > upper) break;
            lower = 0x80;
            upper = 0xBF;
            ++seen;
        }
        if (seen == needed + 1) {
            out.append(bytes.substr(i, seen));
        } else {
            out += kReplacement;
        }
        i += seen;
    }
    return out;
}

}  // namespace hub::platform
