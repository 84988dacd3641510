#pragma once
// The ping of the endpoint test: one POST of a one-token request to <base URL>/v1/messages,
// of which only the answer's status is used.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/endpoint/proxy_environment.hpp"

namespace hub {

// A whole ping, redirects included, that has no answer after this long is given up: the
// user is waiting on a button, and a minute is already far beyond any working endpoint.
inline constexpr std::chrono::seconds kPingTimeLimit{60};

// Redirects followed in a row before the next one is an error.
inline constexpr int kMaxRedirects = 10;

struct PingSettings {
    std::chrono::milliseconds time_limit = kPingTimeLimit;
    EnvironmentLookup environment = process_environment;  // where the proxy settings come from
};

struct PingOutcome {
    std::uint16_t status = 0;          // 0 when no answer came
    std::optional<std::string> error;  // "client: …" or "网络: …" when no answer came
};

// The base URL with every trailing "/" removed and "/v1/messages" appended.
std::string messages_url_text(std::string_view base_url);

// The request body: {"max_tokens":1,"messages":[{"content":"ping","role":"user"}],"model":…}.
std::string ping_body(std::string_view model);

PingOutcome ping_endpoint(std::string_view base_url, std::string_view token, std::string_view model,
                          const PingSettings& settings = {});

}  // namespace hub
