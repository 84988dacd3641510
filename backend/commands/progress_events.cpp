#include "commands/progress_events.hpp"

#include <string>

#include "commands/event_names.hpp"

namespace hub {

std::string progress_event_name(std::string_view tool_id) {
    return "install-progress:" + std::string(tool_id);
}

Status emit_progress(const AppHandle& app, std::string_view event, const ProgressLine& line) {
    if (!is_valid_event_name(event)) return fail("invalid event name: " + std::string(event));
    if (!app) return fail("no application handle to emit through");
    return app->emit(event, progress_line_json(line));
}

}  // namespace hub
