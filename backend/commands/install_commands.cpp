#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "commands/progress_events.hpp"
#include "engine/installer.hpp"
#include "engine/tool_detection.hpp"

namespace hub {

void install_tool_task(CommandCall& call) {
    const AppHandle app = call.app;
    auto id = read_string(call, "id");
    if (!id) return call.responder.reject(id.error());
    auto env = read_optional_env_map(call, "env");
    if (!env) return call.responder.reject(env.error());

    // The name is checked once for the whole run. A line whose event cannot go out (a name
    // outside the rule, a delivery error) is simply missing from the page; the run goes on.
    const auto event = CheckedEventName::check(progress_event_name(*id));
    const auto code = install_tool(*id, *env, [&](const ProgressLine& line) {
        if (event) (void)emit_progress(app, *event, line);
    });
    if (!code) return call.responder.reject(code.error());
    call.responder.resolve(json::Json(*code));
}

void check_installed_task(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    const auto output = detect_installed(*tool);
    call.responder.resolve(output ? json::Json(*output) : json::Json(nullptr));
}

}  // namespace hub
