#include "platform/hand_over_message.hpp"

#include "text/utf8.hpp"

namespace hub::platform {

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
    const std::string text = utf8::with_replacement(bytes);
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

}  // namespace hub::platform
