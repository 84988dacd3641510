#pragma once
// The endpoint test behind `test_claude`: a version probe of the Claude Code program and a
// one-token ping of the provider's messages endpoint, reported together.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_text.hpp"
#include "engine/endpoint/endpoint_ping.hpp"

namespace hub {

struct TestResult {
    bool version_ok = false;
    std::string version;  // the probe's trimmed output, or the runner's error text
    bool ping_ok = false;
    std::uint16_t ping_status = 0;
    std::optional<std::string> error;
};

// `claude --version` through the command runner; its outcome never stops the ping.
void probe_version(TestResult& result);

// The probe, then the ping.
TestResult test_provider_endpoint(std::string_view base_url, std::string_view token, std::string_view model,
                                  const PingSettings& settings = {});

// All five keys, in the order version_ok, version, ping_ok, ping_status, error.
json::OrderedJson test_result_json(const TestResult& result);

}  // namespace hub
