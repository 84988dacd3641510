/*
 * Runs the Claude Code version probe and the endpoint ping, and stores both outcomes in one
 * TestResult that test_result_json renders. The probe runs first and fills only the version
 * fields. The ping fills the status, the ok flag and the error, so a failed probe does not hide
 * the ping's outcome.
 */
#include "engine/endpoint/provider_endpoint.hpp"

#include "common/unicode.hpp"
#include "engine/install/command_runner.hpp"

namespace hub {

void probe_version(TestResult& result) {
    const auto output = run_capture("claude --version");
    if (!output) {
        result.version_ok = false;
        result.version = output.error();
        return;
    }
    result.version = std::string(unicode::trim(*output));
    // A probe that prints only white space counts as failed.
    result.version_ok = !result.version.empty();
}

TestResult test_provider_endpoint(std::string_view base_url, std::string_view token, std::string_view model,
                                  const PingSettings& settings) {
    TestResult result;
    probe_version(result);
    const PingOutcome ping = ping_endpoint(base_url, token, model, settings);
    result.ping_status = ping.status;
    // A 401 with no error keeps ping_status 401 but gives ping_ok false.
    result.ping_ok = !ping.error && ping.status >= 200 && ping.status <= 299;
    result.error = ping.error;
    return result;
}

json::OrderedJson test_result_json(const TestResult& result) {
    json::OrderedJson out = json::OrderedJson::object();
    out["version_ok"] = result.version_ok;
    out["version"] = result.version;
    out["ping_ok"] = result.ping_ok;
    out["ping_status"] = result.ping_status;
    out["error"] = result.error ? json::OrderedJson(*result.error) : json::OrderedJson(nullptr);
    return out;
}

}  // namespace hub
