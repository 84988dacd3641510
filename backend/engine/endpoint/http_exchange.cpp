#include "engine/endpoint/http_exchange.hpp"

#include <algorithm>

#include "engine/endpoint/curl_handles.hpp"

namespace hub {

namespace {

// Entries without a value stop libcurl from adding or moving these headers itself: the
// header block below carries the ones the request needs, in their order. (libcurl drops a
// custom header whose value is empty and always puts Host first, hence one block.)
constexpr const char* kHeadersLibcurlMustNotAdd[] = {
    "Host:", "Accept:", "Content-Type:", "Content-Length:", "Expect:", "Proxy-Connection:", "Transfer-Encoding:",
};

struct HeadReader {
    int status = 0;
    std::optional<std::string> location;
    bool complete = false;
};

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim_header_space(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reader = *static_cast<HeadReader*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        const auto space = line.find(' ');
        reader.status = 0;
        for (std::size_t i = space + 1; space != std::string_view::npos && i < line.size() && i < space + 4; ++i) {
            if (line[i] < '0' || line[i] > '9') break;
            reader.status = reader.status * 10 + (line[i] - '0');
        }
        reader.location.reset();
        return length;
    }
    if (trim_header_space(line).empty()) {
        // An interim answer (100 Continue and the like) is followed by the real one.
        if (reader.status >= 100 && reader.status < 200 && reader.status != 101) return length;
        reader.complete = true;
        return 0;  // stops the transfer before any of the body is read
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && equals_ignoring_case(trim_header_space(line.substr(0, colon)), "location")) {
        reader.location = std::string(trim_header_space(line.substr(colon + 1)));
    }
    return length;
}

std::size_t refuse_body(char*, std::size_t, std::size_t, void*) { return 0; }

}  // namespace

HopOutcome exchange(CURL* curl, const HttpHop& hop) {
    HopOutcome outcome;
    CurlList headers;
    bool listed = true;
    for (const char* entry : kHeadersLibcurlMustNotAdd) listed = listed && append_to_list(headers, entry);
    listed = listed && append_to_list(headers, hop.header_block.c_str());
    if (!listed) {
        outcome.failure = "out of memory";
        return outcome;
    }

    HeadReader reader;
    char error_text[CURL_ERROR_SIZE] = {};
    const long time_left_ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, hop.time_left.count()));
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, time_left_ms);
    // An empty proxy and an empty no-proxy list keep libcurl from reading the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, hop.proxy ? hop.proxy->c_str() : "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // The request's headers, the key among them, never go to a proxy's CONNECT.
    curl_easy_setopt(curl, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header_line);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reader);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &refuse_body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    if (hop.post_body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.post_body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hop.post_body->data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(curl);
    // The handle outlives this call: it must not keep pointers into this frame.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (reader.complete) {
        outcome.answer = HopAnswer{static_cast<std::uint16_t>(reader.status), std::move(reader.location)};
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        outcome.timed_out = true;
    } else {
        outcome.failure = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    }
    return outcome;
}

}  // namespace hub
