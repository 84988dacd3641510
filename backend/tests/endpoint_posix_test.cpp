// The endpoint test against real loopback servers: through hub-invoke for the answers the
// page sees, in-process where a case needs a short time limit or a clean environment.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/json_text.hpp"
#include "engine/endpoint/endpoint_ping.hpp"
#include "engine/env_map.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/background_program.hpp"
#include "test_support/loopback_http_server.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

using test_support::CannedReply;
using test_support::LoopbackHttpServer;
using test_support::RecordedRequest;
using test_support::status_reply;

constexpr const char* kProxyVariables[] = {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy",
                                           "HTTP_PROXY", "http_proxy", "NO_PROXY",  "no_proxy"};

// hub-invoke's environment: no proxy settings of the machine, PATH as given.
EnvMap invoke_environment(const std::string& path,
                                                      const EnvMap& extra = {}) {
    EnvMap env{{"PATH", path}};
    for (const char* name : kProxyVariables) env[name] = test_support::kUnset;
    for (const auto& [name, value] : extra) env[name] = value;
    return env;
}

// The whole line hub-invoke prints for one test_claude call.
std::string invoke_test_claude(const std::string& base_url, const std::string& token, const std::string& path,
                               const EnvMap& extra_env = {}) {
    const json::Json payload = {{"baseUrl", base_url}, {"token", token}, {"model", "claude-test"}};
    return test_support::run_hub_invoke({"test_claude", json::compact(payload)}, invoke_environment(path, extra_env)).output;
}

std::string answer_line(bool version_ok, const std::string& version, int status, const std::optional<std::string>& error) {
    const bool ping_ok = !error && status >= 200 && status <= 299;
    std::string line = "ok {\"version_ok\":" + std::string(version_ok ? "true" : "false") +
                       ",\"version\":" + json::quote(version) + ",\"ping_ok\":" + (ping_ok ? "true" : "false") +
                       ",\"ping_status\":" + std::to_string(status) + ",\"error\":" + (error ? json::quote(*error) : "null");
    return line + "}\n";
}

std::string no_claude_answer(int status, const std::optional<std::string>& error = std::nullopt) {
    return answer_line(false, "", status, error);
}

std::optional<std::string> no_environment(const char*) { return std::nullopt; }

PingOutcome ping_in_process(const std::string& base_url, const std::string& token,
                            std::chrono::milliseconds limit = kPingTimeLimit) {
    return ping_endpoint(base_url, token, "claude-test", PingSettings{limit, no_environment});
}

CannedReply answer_200(const RecordedRequest&) { return status_reply(200, "OK"); }

class EndpointTest : public ::testing::Test {
protected:
    test_support::ScratchDirectory empty_bin;  // a PATH on which no `claude` is found
    std::string no_claude_path() const { return empty_bin.path().string(); }
};

TEST_F(EndpointTest, RequestOnTheWireIsExact) {
    LoopbackHttpServer server(answer_200);
    const auto answer = invoke_test_claude(server.base_url() + "/", "", no_claude_path());
    EXPECT_EQ(answer, no_claude_answer(200));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string body = R"({"max_tokens":1,"messages":[{"content":"ping","role":"user"}],"model":"claude-test"})";
    EXPECT_EQ(requests[0].request_line(), "POST /v1/messages HTTP/1.1");
    EXPECT_EQ(requests[0].header_lines(), (std::vector<std::string>{
                                              "x-api-key: ",
                                              "anthropic-version: 2023-06-01",
                                              "authorization: Bearer ",
                                              "content-type: application/json",
                                              "accept: */*",
                                              "host: 127.0.0.1:" + std::to_string(server.port()),
                                              "content-length: " + std::to_string(body.size()),
                                          }));
    EXPECT_EQ(requests[0].body, body);
}

TEST(EndpointPing, BodyIsBuiltAsJsonWithSortedKeysAndEscapes) {
    EXPECT_EQ(ping_body(""), R"({"max_tokens":1,"messages":[{"content":"ping","role":"user"}],"model":""})");
    EXPECT_EQ(ping_body("m\"\\\n中"), R"({"max_tokens":1,"messages":[{"content":"ping","role":"user"}],"model":"m\"\\\n中"})");
}

TEST_F(EndpointTest, BaseUrlRuleAndBuilderErrors) {
    LoopbackHttpServer server(answer_200);
    const std::string port = std::to_string(server.port());
    const struct {
        std::string base_url;
        std::string token;
        std::optional<std::string> request_line;  // what reached the server, if anything
        std::optional<std::string> error;
    } cases[] = {
        {server.base_url(), "k", "POST /v1/messages HTTP/1.1", std::nullopt},
        {server.base_url() + "/", "k", "POST /v1/messages HTTP/1.1", std::nullopt},
        {server.base_url() + "///", "k", "POST /v1/messages HTTP/1.1", std::nullopt},
        {server.base_url() + "/v1/", "k", "POST /v1/v1/messages HTTP/1.1", std::nullopt},
        {server.base_url() + "?q=1", "k", "POST /?q=1/v1/messages HTTP/1.1", std::nullopt},
        {"", "k", std::nullopt, "网络: builder error"},
        {"example.com", "k", std::nullopt, "网络: builder error"},
        {"localhost:" + port, "k", std::nullopt, "网络: builder error for url (localhost:" + port + "/v1/messages)"},
        {"ftp://127.0.0.1:" + port, "k", std::nullopt,
         "网络: builder error for url (ftp://127.0.0.1:" + port + "/v1/messages)"},
        {server.base_url(), "k\n", std::nullopt, "网络: builder error"},
        {server.base_url(), "k\x7F", std::nullopt, "网络: builder error"},
        // The header check comes before the scheme check.
        {"ftp://127.0.0.1", "k\r", std::nullopt, "网络: builder error"},
        {server.base_url(), "a\tb", "POST /v1/messages HTTP/1.1", std::nullopt},
    };
    std::size_t expected_requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base_url + " token " + json::quote(c.token));
        EXPECT_EQ(invoke_test_claude(c.base_url, c.token, no_claude_path()),
                  no_claude_answer(c.request_line ? 200 : 0, c.error));
        const auto requests = server.requests();
        if (c.request_line) ++expected_requests;
        ASSERT_EQ(requests.size(), expected_requests);
        if (c.request_line) {
            EXPECT_EQ(requests.back().request_line(), *c.request_line);
        }
    }
    EXPECT_EQ(server.requests().back().header_lines()[0], "x-api-key: a\tb");
}

TEST_F(EndpointTest, CredentialsInTheUrlBecomeABasicHeaderFirst) {
    LoopbackHttpServer server(answer_200);
    const std::string base = "http://us%40er:p%3Ass@127.0.0.1:" + std::to_string(server.port()) + "/";
    EXPECT_EQ(invoke_test_claude(base, "tok", no_claude_path()), no_claude_answer(200));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line(), "POST /v1/messages HTTP/1.1");
    const auto lines = requests[0].header_lines();
    ASSERT_GE(lines.size(), 5u);
    // base64("us@er:p:ss")
    EXPECT_EQ(lines[0], "authorization: Basic dXNAZXI6cDpzcw==");
    EXPECT_EQ(lines[1], "authorization: Bearer tok");
    EXPECT_EQ(lines[2], "x-api-key: tok");
    EXPECT_EQ(lines[3], "anthropic-version: 2023-06-01");
    EXPECT_EQ(lines[4], "content-type: application/json");
}

TEST_F(EndpointTest, AnyStatusIsAnAnswerAndTheBodyIsNeverRead) {
    LoopbackHttpServer unauthorised([](const RecordedRequest&) { return status_reply(401, "Unauthorized"); });
    EXPECT_EQ(invoke_test_claude(unauthorised.base_url(), "k", no_claude_path()), no_claude_answer(401));
    LoopbackHttpServer missing([](const RecordedRequest&) { return status_reply(404, "Not Found"); });
    EXPECT_EQ(invoke_test_claude(missing.base_url(), "k", no_claude_path()), no_claude_answer(404));

    constexpr std::uint64_t kLargeBody = 256ull << 20;
    LoopbackHttpServer large([&](const RecordedRequest&) {
        CannedReply reply;
        reply.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLargeBody) + "\r\n\r\n";
        reply.filler_bytes = kLargeBody;
        return reply;
    });
    EXPECT_EQ(invoke_test_claude(large.base_url(), "k", no_claude_path()), no_claude_answer(200));
    ASSERT_TRUE(large.wait_for_connections(1));
    EXPECT_LT(large.body_bytes_sent(), kLargeBody);
}

// Answers /hop/<n>/v1/messages with a 307 to hop n+1 until `length` redirects were given.
LoopbackHttpServer::Handler redirect_chain(int length) {
    return [length](const RecordedRequest& request) {
        const auto line = request.request_line();
        const int hop = std::stoi(line.substr(line.find("/hop/") + 5));
        if (hop >= length) return status_reply(200, "OK");
        return status_reply(307, "Temporary Redirect", {"Location: /hop/" + std::to_string(hop + 1) + "/v1/messages"});
    };
}

TEST_F(EndpointTest, TenRedirectsAreFollowedTheEleventhIsAnError) {
    LoopbackHttpServer ten(redirect_chain(10));
    EXPECT_EQ(invoke_test_claude(ten.base_url() + "/hop/0", "k", no_claude_path()), no_claude_answer(200));
    const auto followed = ten.requests();
    ASSERT_EQ(followed.size(), 11u);
    // A 307 repeats the POST with its body.
    EXPECT_EQ(followed.back().request_line(), "POST /hop/10/v1/messages HTTP/1.1");
    EXPECT_EQ(followed.back().body, followed.front().body);

    LoopbackHttpServer eleven(redirect_chain(11));
    EXPECT_EQ(invoke_test_claude(eleven.base_url() + "/hop/0", "k", no_claude_path()),
              no_claude_answer(0, "网络: error following redirect for url (" + eleven.base_url() + "/hop/10/v1/messages)"));
    EXPECT_EQ(eleven.requests().size(), 11u);
}

TEST(EndpointPing, SeeOtherRepeatsAsGetAndAnotherOriginGetsNoKey) {
    LoopbackHttpServer target(answer_200);
    // "localhost" is another origin than "127.0.0.1", though the same server.
    const std::string elsewhere = "http://localhost:" + std::to_string(target.port()) + "/elsewhere";
    LoopbackHttpServer first([&](const RecordedRequest&) { return status_reply(303, "See Other", {"Location: " + elsewhere}); });
    const auto outcome = ping_in_process(first.base_url(), "secret");
    EXPECT_EQ(outcome.status, 200);
    EXPECT_FALSE(outcome.error);
    const auto requests = target.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line(), "GET /elsewhere HTTP/1.1");
    EXPECT_EQ(requests[0].header_lines(), (std::vector<std::string>{"anthropic-version: 2023-06-01", "accept: */*",
                                                                     "host: localhost:" + std::to_string(target.port())}));
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(EndpointTest, HttpProxyFromTheEnvironmentCarriesTheRequest) {
    LoopbackHttpServer proxy(answer_200);
    LoopbackHttpServer target([](const RecordedRequest&) { return status_reply(418, "Teapot"); });
    const std::string target_url = target.base_url();

    EXPECT_EQ(invoke_test_claude(target_url, "k", no_claude_path(), {{"HTTP_PROXY", proxy.base_url()}}),
              no_claude_answer(200));
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].request_line(), "POST " + target_url + "/v1/messages HTTP/1.1");
    EXPECT_TRUE(target.requests().empty());

    // NO_PROXY (here in lower case) sends it straight to the server.
    EXPECT_EQ(invoke_test_claude(target_url, "k", no_claude_path(), {{"http_proxy", proxy.base_url()}, {"no_proxy", "127.0.0.1"}}),
              no_claude_answer(418));
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(target.requests().size(), 1u);
}

TEST(EndpointPing, SelfSignedCertificateIsRefused) {
    test_support::ScratchDirectory keys;
    const auto key = (keys / "key.pem").string();
    const auto certificate = (keys / "cert.pem").string();
    const auto made = test_support::run_program({"/usr/bin/env", "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                                 "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1",
                                                 "-days", "1", "-keyout", key, "-out", certificate});
    if (made.exit_code != 0) GTEST_SKIP() << "the openssl command is not available to make a certificate";

    test_support::BackgroundProgram tls_server({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", certificate,
                                                "-key", key, "-www", "-naccept", "1"});
    ASSERT_TRUE(tls_server.started());
    std::optional<std::string> line;
    while ((line = tls_server.read_line()) && !line->starts_with("ACCEPT ")) {
    }
    ASSERT_TRUE(line) << "openssl s_server did not report its port";
    const std::string base = "https://" + line->substr(7);

    const auto outcome = ping_in_process(base, "k");
    EXPECT_EQ(outcome.status, 0);
    ASSERT_TRUE(outcome.error);
    const std::string prefix = "网络: error sending request for url (" + base + "/v1/messages): ";
    EXPECT_EQ(outcome.error->substr(0, prefix.size()), prefix);
    EXPECT_NE(outcome.error->find("certificate"), std::string::npos) << *outcome.error;
}

TEST(EndpointPing, ServerThatNeverAnswersMeetsTheTimeLimit) {
    LoopbackHttpServer silent([](const RecordedRequest&) {
        CannedReply reply;
        reply.silent = true;
        return reply;
    });
    const auto outcome = ping_in_process(silent.base_url(), "k", std::chrono::milliseconds(300));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error,
              "网络: error sending request for url (" + silent.base_url() + "/v1/messages): timed out after 0.3 s");
    EXPECT_EQ(silent.requests().size(), 1u);
}

TEST_F(EndpointTest, VersionProbeIsTrimmedAndNeverStopsThePing) {
    LoopbackHttpServer server(answer_200);
    const std::string fake_claude_path = std::string(HUB_TEST_FIXTURES_DIR) + "/endpoint";
    EXPECT_EQ(invoke_test_claude(server.base_url(), "k", fake_claude_path),
              answer_line(true, "2.1.7 (Claude Code)", 200, std::nullopt));
    EXPECT_EQ(invoke_test_claude("", "k", fake_claude_path),
              answer_line(true, "2.1.7 (Claude Code)", 0, "网络: builder error"));
    // Without claude the probe prints nothing, and the ping still goes out.
    EXPECT_EQ(invoke_test_claude(server.base_url(), "k", no_claude_path()), no_claude_answer(200));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(EndpointTest, ArgumentsAreReadInOrderBeforeAnything) {
    const auto missing_token = test_support::run_hub_invoke({"test_claude", R"({"baseUrl":"x","model":5})"},
                                                            invoke_environment(no_claude_path()));
    EXPECT_EQ(missing_token.exit_code, 1);
    EXPECT_NE(missing_token.output.find("`token`"), std::string::npos) << missing_token.output;
    const auto numeric_model = test_support::run_hub_invoke({"test_claude", R"({"baseUrl":"x","token":"","model":5})"},
                                                            invoke_environment(no_claude_path()));
    EXPECT_EQ(numeric_model.exit_code, 1);
    EXPECT_NE(numeric_model.output.find("`model`"), std::string::npos) << numeric_model.output;
}

}  // namespace
}  // namespace hub
