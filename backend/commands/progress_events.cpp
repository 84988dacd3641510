/*
 * Builds an install run's event name and sends one progress line under it. The string-named
 * overload checks the name and then forwards to the overload that takes a checked name, which
 * needs an emitter.
 */
#include "commands/progress_events.hpp"

#include <string>


namespace hub {

std::string progress_event_name(std::string_view tool_id) {
    return "install-progress:" + std::string(tool_id);
}

Status emit_progress(const std::shared_ptr<EventEmitter>& events, std::string_view event, const ProgressLine& line) {
    const auto checked = CheckedEventName::check(std::string(event));
    // A name outside the event-name rule is refused before any emitter is looked at.
    if (!checked) return fail("invalid event name: " + std::string(event));
    return emit_progress(events, *checked, line);
}

Status emit_progress(const std::shared_ptr<EventEmitter>& events, const CheckedEventName& event,
                     const ProgressLine& line) {
    // A null emitter pointer is a failure, not a dereference.
    if (!events) return fail("no event emitter to emit through");
    return events->emit_checked(event, progress_line_json(line));
}

}  // namespace hub
