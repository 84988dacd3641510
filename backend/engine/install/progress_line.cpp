/*
 * Names the progress levels, classifies script output lines by their leading tag, and writes a
 * line as compact JSON. The JSON head for each level is a fixed string, so plain text needs one
 * allocation and no escaping pass.
 */
#include "engine/install/progress_line.hpp"

#include <algorithm>

#include "common/json_text.hpp"
#include "common/unicode.hpp"

namespace hub {

std::string_view progress_level_name(ProgressLevel level) {
    switch (level) {
        case ProgressLevel::step: return "step";
        case ProgressLevel::ok: return "ok";
        case ProgressLevel::warn: return "warn";
        case ProgressLevel::err: return "err";
        // info breaks out of the switch, so the function also returns for a value outside the
        // enum.
        case ProgressLevel::info: break;
    }
    return "info";
}

ProgressLevel classify_output_line(std::string_view line) {
    const std::string_view t = unicode::trim_start(line);
    // Text shorter than three characters cannot start with any tag.
    if (t.size() < 3) return ProgressLevel::info;
    if (t.starts_with("[*]")) return ProgressLevel::step;
    if (t.starts_with("[OK]")) return ProgressLevel::ok;
    if (t.starts_with("[!]")) return ProgressLevel::warn;
    if (t.starts_with("[X]")) return ProgressLevel::err;
    return ProgressLevel::info;
}

namespace {

// The line's JSON form up to its text.
std::string_view json_head(ProgressLevel level) {
    switch (level) {
        case ProgressLevel::step: return R"({"level":"step","text":)";
        case ProgressLevel::ok: return R"({"level":"ok","text":)";
        case ProgressLevel::warn: return R"({"level":"warn","text":)";
        case ProgressLevel::err: return R"({"level":"err","text":)";
        case ProgressLevel::info: break;
    }
    return R"({"level":"info","text":)";
}

}  // namespace

std::string progress_line_json(const ProgressLine& line) {
    const std::string_view head = json_head(line.level);
    const std::string_view text = line.text;
    if (json::is_plain_text(text)) {
        // The usual line: written in one piece of exactly its size.
        std::string json(head.size() + text.size() + 3, '"');
        char* out = std::copy(head.begin(), head.end(), json.data()) + 1;
        out = std::copy(text.begin(), text.end(), out) + 1;
        *out = '}';
        return json;
    }
    std::string json(head);
    // Text that needs escaping goes through append_quoted.
    json::append_quoted(json, text);
    json += '}';
    return json;
}

}  // namespace hub
