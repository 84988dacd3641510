#include "platform/desktop_entry.hpp"

#include <vector>

namespace hub::platform {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";
constexpr std::string_view kDefaultsGroup = "[Default Applications]";

// The escapes of a string value, applied after the argument's own quoting.
std::string escape_string_value(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    return text;
}

// Lines with their line breaks, so that untouched lines come back byte for byte.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

bool is_group_header(std::string_view line) { return trim_blanks(line).starts_with('['); }

}  // namespace

std::string quote_exec_argument(std::string_view argument) {
    std::string quoted;
    const bool needs_quotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    if (needs_quotes) quoted += '"';
    for (const char c : argument) {
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        if (needs_quotes && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
        quoted += c;
    }
    if (needs_quotes) quoted += '"';
    return escape_string_value(quoted);
}

std::string url_handler_desktop_entry(std::string_view program, std::string_view name, std::string_view scheme) {
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + escape_string_value(name) + "\n";
    entry += "Exec=" + quote_exec_argument(program) + " %u\n";
    entry += "MimeType=x-scheme-handler/" + std::string(scheme) + ";\n";
    entry += "NoDisplay=true\nTerminal=false\n";
    return entry;
}

std::string mimeapps_with_default_handler(std::string_view mimeapps, std::string_view scheme,
                                          std::string_view desktop_id) {
    const std::string key = "x-scheme-handler/" + std::string(scheme);
    const std::string line = key + "=" + std::string(desktop_id) + ";\n";
    std::string out;
    bool in_defaults = false;
    bool written = false;
    for (const std::string_view current : split_lines(mimeapps)) {
        if (is_group_header(current)) {
            in_defaults = trim_blanks(current) == kDefaultsGroup;
            out += current;
            if (!out.ends_with('\n')) out += '\n';
            if (in_defaults && !written) {
                out += line;
                written = true;
            }
            continue;
        }
        if (in_defaults) {
            const std::size_t equals = current.find('=');
            // The handler line of an earlier start (or any other) gives way to the new one.
            if (equals != std::string_view::npos && trim_blanks(current.substr(0, equals)) == key) continue;
        }
        out += current;
    }
    if (!written) {
        if (!out.empty() && !out.ends_with('\n')) out += '\n';
        out += std::string(kDefaultsGroup) + "\n" + line;
    }
    return out;
}

}  // namespace hub::platform
