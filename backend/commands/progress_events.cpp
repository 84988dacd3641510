#include "commands/progress_events.hpp"

#include <string>


namespace hub {

std::string progress_event_name(std::string_view tool_id) {
    return "install-progress:" + std::string(tool_id);
}

Status emit_progress(const AppHandle& app, std::string_view event, const ProgressLine& line) {
    const auto checked = CheckedEventName::check(std::string(event));
    if (!checked) return fail("invalid event name: " + std::string(event));
    return emit_progress(app, *checked, line);
}

Status emit_progress(const AppHandle& app, const CheckedEventName& event, const ProgressLine& line) {
    if (!app) return fail("no application handle to emit through");
    return app->emit_checked(event, progress_line_json(line));
}

}  // namespace hub
