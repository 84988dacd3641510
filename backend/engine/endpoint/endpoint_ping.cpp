/*
 * Tests an endpoint by POSTing a one-token messages request and reporting only the status of the
 * final answer. ping_endpoint builds the URL and moves any credentials in it into a Basic
 * authorization header. It then adds the key headers and sends hop after hop through exchange,
 * each hop given whatever time remains before one overall deadline. A redirect answer picks the
 * next target, and the method, body and key headers are trimmed as the method or origin changes.
 * Every failure comes back as status 0 with a "client: " or "网络: " text.
 */
#include "engine/endpoint/endpoint_ping.hpp"

#include "common/json_text.hpp"
#include "engine/endpoint/curl_handles.hpp"
#include "engine/endpoint/http_exchange.hpp"
#include "engine/endpoint/request_headers.hpp"
#include "url/url.hpp"

namespace hub {

namespace {

using Clock = std::chrono::steady_clock;

PingOutcome no_answer(const std::string& description) { return {0, "网络: " + description}; }

std::string for_url(std::string_view kind, const url::Url& target) {
    return std::string(kind) + " for url (" + target.href() + ")";
}

// For example, 1500 ms gives "1.5 s", 60000 ms gives "60 s", and 5 ms gives "0.005 s"; adding 1000
// pads the remainder to three digits before the trailing zeros are cut.
std::string seconds_text(std::chrono::milliseconds limit) {
    std::string text = std::to_string(limit.count() / 1000);
    if (const auto rest = limit.count() % 1000; rest != 0) {
        std::string fraction = std::to_string(1000 + rest).substr(1);
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text + " s";
}

bool is_http_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

bool is_redirect_status(std::uint16_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_origin(const url::Url& a, const url::Url& b) {
    return a.scheme == b.scheme && a.host == b.host &&
           a.port.value_or(url::default_port(a.scheme).value_or(0)) ==
               b.port.value_or(url::default_port(b.scheme).value_or(0));
}

// Each three input bytes give four symbols, and a short last group of n bytes gives n+1 symbols
// padded with '='. For example, "ab" gives "YWI=".
std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) out.push_back(j <= n ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=');
    }
    return out;
}

// A user name or password in the URL leaves it and becomes a Basic authorization value.
std::optional<std::string> take_credentials(url::Url& target) {
    // The name and password are percent-decoded before they are joined; clearing them keeps them
    // out of every href sent afterwards.
    if (target.username.empty() && target.password.empty()) return std::nullopt;
    const std::string pair = url::percent_decode(target.username) + ":" + url::percent_decode(target.password);
    target.username.clear();
    target.password.clear();
    return "Basic " + base64(pair);
}

// Where a redirect answer points, or nullopt when the answer is to be taken as it is.
std::optional<url::Url> redirect_target(const HopAnswer& answer, const url::Url& from) {
    // A redirect without a Location, or with one that does not parse, is taken as the final
    // answer. The Location is resolved against the current URL, and any credentials it holds are
    // dropped.
    if (!is_redirect_status(answer.status) || !answer.location) return std::nullopt;
    auto next = url::parse(*answer.location, &from);
    if (!next) return std::nullopt;
    next->username.clear();
    next->password.clear();
    return std::move(*next);
}

// The request's own headers followed by those of the client: accept, host, content-length.
std::string header_block(RequestHeaders headers, const url::Url& target, const std::string* body) {
    // The headers are taken by value, so the per-hop lines never pile up in the loop's own set.
    headers.append("accept", "*/*");
    headers.append("host", target.host_and_port());
    if (body) headers.append("content-length", std::to_string(body->size()));
    return headers.block();
}

}  // namespace

std::string messages_url_text(std::string_view base_url) {
    while (base_url.ends_with('/')) base_url.remove_suffix(1);
    return std::string(base_url) + "/v1/messages";
}

std::string ping_body(std::string_view model) {
    json::Json message = json::Json::object();
    message["content"] = "ping";
    message["role"] = "user";
    json::Json body = json::Json::object();
    body["max_tokens"] = 1;
    body["messages"] = json::Json::array({message});
    body["model"] = std::string(model);
    return json::compact(body);
}

PingOutcome ping_endpoint(std::string_view base_url, std::string_view token, std::string_view model,
                          const PingSettings& settings) {
    // One deadline covers every hop, redirects included.
    const auto deadline = Clock::now() + settings.time_limit;
    const CurlEasy client = make_curl_easy();
    if (!client) return {0, "client: builder error"};

    // The checks go in the order the request is built: URL, headers, then the scheme.
    auto parsed = url::parse(messages_url_text(base_url));
    if (!parsed) return no_answer("builder error");
    url::Url target = std::move(*parsed);
    if (!target.host) return no_answer(for_url("builder error", target));
    RequestHeaders headers;
    if (const auto basic = take_credentials(target)) headers.append("authorization", *basic);
    // A token that cannot be a header value fails before any network work.
    if (!is_valid_header_value(token)) return no_answer("builder error");
    headers.append("x-api-key", token);
    headers.append("anthropic-version", "2023-06-01");
    headers.append("authorization", "Bearer " + std::string(token));
    headers.append("content-type", "application/json");
    if (!is_http_scheme(target.scheme)) return no_answer(for_url("builder error", target));

    const std::string body = ping_body(model);
    bool with_body = true;
    for (int redirects = 0;; ++redirects) {
        // The time left is recomputed on each hop; when none is left, the hop counts as timed out
        // without being sent.
        const auto time_left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        HopOutcome outcome;
        if (time_left.count() > 0) {
            const HttpHop hop{target.href(true), header_block(headers, target, with_body ? &body : nullptr),
                              with_body ? std::optional<std::string_view>(body) : std::nullopt,
                              proxy_for(target, settings.environment), time_left};
            outcome = exchange(client.get(), hop);
        } else {
            outcome.timed_out = true;
        }
        if (outcome.timed_out) {
            // The text reports the whole limit, not the time left on the last hop.
            return no_answer(for_url("error sending request", target) + ": timed out after " +
                             seconds_text(settings.time_limit));
        }
        if (!outcome.answer) return no_answer(for_url("error sending request", target) + ": " + outcome.failure);

        auto next = redirect_target(*outcome.answer, target);
        // Any non-redirect status, 4xx and 5xx included, counts as an answer.
        if (!next) return {outcome.answer->status, std::nullopt};
        // Hop 0 is the first request, so ten redirects are followed and an eleventh redirect
        // answer is an error.
        if (redirects == kMaxRedirects || !is_http_scheme(next->scheme)) {
            return no_answer(for_url("error following redirect", target));
        }
        // 301, 302 and 303 repeat a POST as a GET without a body; 307 and 308 repeat it as it was.
        if (outcome.answer->status <= 303) {
            with_body = false;
            // No body means no content-length either, since header_block adds that line only when
            // a body is given.
            headers.remove("content-type");
        }
        // The key goes to no other origin than the one the user gave.
        if (!same_origin(target, *next)) {
            // Both authorization values are removed, the Basic one taken from the URL and the
            // Bearer one.
            headers.remove("authorization");
            headers.remove("x-api-key");
        }
        target = std::move(*next);
    }
}

}  // namespace hub
