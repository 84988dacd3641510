/*
 * Body of `test_claude`: reads `baseUrl`, `token` and `model` as strings, then answers with the
 * JSON result of testing the provider endpoint they describe.
 */
#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "engine/endpoint/provider_endpoint.hpp"

namespace hub {

CommandOutcome test_claude_task(const CommandCall& call) {
    auto args = read_arguments(call, string_argument("baseUrl"), string_argument("token"), string_argument("model"));
    if (!args) return args.failure();
    const auto& [base_url, token, model] = *args;
    return json_answer(test_result_json(test_provider_endpoint(base_url, token, model)));
}

}  // namespace hub
