#include "engine/install/progress_line.hpp"

#include "common/json_text.hpp"
#include "common/unicode_text.hpp"

namespace hub {

std::string_view progress_level_name(ProgressLevel level) {
    switch (level) {
        case ProgressLevel::step: return "step";
        case ProgressLevel::ok: return "ok";
        case ProgressLevel::warn: return "warn";
        case ProgressLevel::err: return "err";
        case ProgressLevel::info: break;
    }
    return "info";
}

ProgressLevel classify_output_line(std::string_view line) {
    const std::string_view t = text::trim_start(line);
    if (t.size() < 3) return ProgressLevel::info;
    if (t.starts_with("[*]")) return ProgressLevel::step;
    if (t.starts_with("[OK]")) return ProgressLevel::ok;
    if (t.starts_with("[!]")) return ProgressLevel::warn;
    if (t.starts_with("[X]")) return ProgressLevel::err;
    return ProgressLevel::info;
}

std::string progress_line_json(const ProgressLine& line) {
    std::string json = R"({"level":")";
    json += progress_level_name(line.level);
    json += R"(","text":)";
    json += json::quote(line.text);
    json += '}';
    return json;
}

}  // namespace hub
