#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "commands/progress_events.hpp"
#include "engine/install/installer.hpp"

namespace hub {

CommandOutcome install_tool_task(const CommandCall& call) {
    const auto events = call.events;
    auto args = read_arguments(call, string_argument("id"), optional_env_map_argument("env"));
    if (!args) return args.failure();
    const auto& [id, env] = *args;

    // The name is checked once for the whole run. A line whose event cannot go out (a name
    // outside the rule, a delivery error) is simply missing from the page; the run goes on.
    const auto event = CheckedEventName::check(progress_event_name(id));
    const auto code = install_tool(id, env, [&](const ProgressLine& line) {
        if (event) (void)emit_progress(events, *event, line);
    });
    if (!code) return code.failure();
    return json_answer(json::Json(*code));
}

}  // namespace hub
