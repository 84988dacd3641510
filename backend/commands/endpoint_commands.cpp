/*
 * Runs `test_claude`. It reads `baseUrl`, `token` and `model` in that order and rejects through
 * the responder at the first one refused. Otherwise it resolves with the JSON of the endpoint
 * test.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/provider_endpoint.hpp"

namespace hub {

void test_claude_task(CommandCall& call) {
    auto base_url = read_string(call, "baseUrl");
    if (!base_url) return call.responder.reject(base_url.error());
    auto token = read_string(call, "token");
    if (!token) return call.responder.reject(token.error());
    auto model = read_string(call, "model");
    if (!model) return call.responder.reject(model.error());
    call.responder.resolve(test_result_json(test_provider_endpoint(*base_url, *token, *model)));
}

}  // namespace hub
