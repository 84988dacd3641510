#include "platform/windows_command_line.hpp"

namespace hub::platform {

std::string quote_windows_argument(std::string_view argument) {
    const bool wrap = argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
    std::string out;
    out.reserve(argument.size() + 2);
    if (wrap) out.push_back('"');
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // The run before a quote is doubled, then the quote itself is escaped.
            out.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        out.push_back(c);
    }
    if (wrap) {
        // A run at the very end would otherwise escape the closing quote.
        out.append(backslashes, '\\');
        out.push_back('"');
    }
    return out;
}

std::string interpreter_command_line(std::string_view line) {
    return "\"cmd\" /c " + quote_windows_argument(line);
}

}  // namespace hub::platform
