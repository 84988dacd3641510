#pragma once
// Sends one line of an install run to the page as an event.

#include <string_view>

#include "contract/command_call.hpp"
#include "contract/event_names.hpp"
#include "engine/install/progress_line.hpp"
#include "result/result.hpp"

namespace hub {

// "install-progress:" followed by the tool id.
std::string progress_event_name(std::string_view tool_id);

// Checks the event name, then delivers the line's JSON form to every listener through the
// host's event emitter. Fails for an invalid name, a missing emitter or a delivery error.
Status emit_progress(const std::shared_ptr<EventEmitter>& events, std::string_view event, const ProgressLine& line);
// The same for a name checked beforehand, as a run does once for all its lines.
Status emit_progress(const std::shared_ptr<EventEmitter>& events, const CheckedEventName& event,
                     const ProgressLine& line);

}  // namespace hub
