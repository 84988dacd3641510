#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/guides.hpp"
#include "engine/install_logs.hpp"

namespace hub {

namespace {

json::Json text_or_null(const std::optional<std::string>& text) {
    return text ? json::Json(*text) : json::Json(nullptr);
}

}  // namespace

void read_guide_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    call.responder.resolve(text_or_null(read_guide(*tool)));
}

void install_log_path_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    call.responder.resolve(text_or_null(install_log_path(*tool)));
}

void read_install_log_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    call.responder.resolve(text_or_null(read_install_log(*tool)));
}

void delete_install_log_command(CommandCall& call) {
    auto tool = read_string(call, "tool");
    if (!tool) return call.responder.reject(tool.error());
    answer(call.responder, delete_install_log(*tool));
}

}  // namespace hub
