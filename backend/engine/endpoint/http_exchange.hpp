#pragma once
// One HTTP/1.1 request and the head of its answer, through libcurl.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace hub {

struct HttpHop {
    std::string url;  // absolute, without credentials or fragment
    // Every request header line, in order, joined by CRLF; sent exactly as written.
    std::string header_block;
    std::optional<std::string_view> post_body;  // a POST with this body, else a GET
    std::optional<std::string> proxy;           // none: straight to the server
    std::chrono::milliseconds time_left{0};
};

struct HopAnswer {
    std::uint16_t status = 0;
    std::optional<std::string> location;
};

struct HopOutcome {
    std::optional<HopAnswer> answer;  // set once a final status line and its headers came in
    bool timed_out = false;
    std::string failure;              // libcurl's account when no answer came
};

// Sends `hop` on `curl` and stops as soon as the answer's headers are in: its body is
// never read. Nothing of libcurl's own environment handling applies.
HopOutcome exchange(CURL* curl, const HttpHop& hop);

}  // namespace hub
