#pragma once
// One line of an install run as the interface shows it: a level and a text.

#include <functional>
#include <string>
#include <string_view>

namespace hub {

enum class ProgressLevel { step, ok, warn, err, info };

std::string_view progress_level_name(ProgressLevel level);

// A view of one line; valid for the call it is handed to.
struct ProgressLine {
    ProgressLevel level;
    std::string_view text;
};

// The level of a standard-output line, from the tag after its leading White_Space:
// "[*]" step, "[OK]" ok, "[!]" warn, "[X]" err, anything else info. `line` is UTF-8.
ProgressLevel classify_output_line(std::string_view line);

// {"level":...,"text":...}, compact.
std::string progress_line_json(const ProgressLine& line);

// Receives the lines of a run, in order, on the run's thread.
using ProgressSink = std::function<void(const ProgressLine&)>;

}  // namespace hub
