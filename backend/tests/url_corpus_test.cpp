// Runs every case of the Web Platform Tests URL corpus (urltestdata.json) through our parser.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/json_text.hpp"
#include "url/url.hpp"

namespace hub {
namespace {

// Cases where our result differs from the corpus, keyed by input (and base, when it matters),
// each with the reason. A case that starts to pass must leave this list.
const std::map<std::string, std::string> kKnownDifferences = {
    // libidn2 checks code points against IDNA2008, which disallows symbols such as U+2603
    // SNOWMAN; UTS #46 as the URL Standard uses it (no STD3 rules) lets them through.
    {R"(input "ftp://%e2%98%83")", "libidn2 refuses U+2603 (IDNA2008 validity)"},
    {R"(input "https://%e2%98%83")", "libidn2 refuses U+2603 (IDNA2008 validity)"},
};

std::string describe_case(const json::Json& entry) {
    std::string text = "input " + json::compact(entry["input"]);
    if (entry.contains("base") && !entry["base"].is_null()) text += " base " + json::compact(entry["base"]);
    return text;
}

// Our parse of the case, or the failure text.
Result<url::Url> parse_case(const json::Json& entry) {
    const auto input = entry["input"].get<std::string>();
    if (!entry.contains("base") || entry["base"].is_null()) return url::parse(input);
    auto base = url::parse(entry["base"].get<std::string>());
    if (!base) return fail("base: " + base.error());
    return url::parse(input, &*base);
}

// The first part that differs from the corpus, or an empty text when all agree.
std::string first_difference(const json::Json& entry, const Result<url::Url>& parsed) {
    const bool expect_failure = entry.value("failure", false);
    if (expect_failure) return parsed ? "parsed as " + parsed->href() + ", expected failure" : "";
    if (!parsed) return "failed (" + parsed.error() + "), expected " + json::compact(entry["href"]);
    const url::Url& u = *parsed;
    const std::pair<const char*, std::string> parts[] = {
        {"href", u.href()},         {"protocol", u.protocol()}, {"username", u.username},
        {"password", u.password},   {"host", u.host_and_port()}, {"hostname", u.hostname()},
        {"port", u.port_text()},    {"pathname", u.pathname()}, {"search", u.search()},
        {"hash", u.hash()},
    };
    for (const auto& [key, actual] : parts) {
        const auto expected = entry[key].get<std::string>();
        if (actual != expected) return std::string(key) + " is " + json::quote(actual) + ", expected " + json::quote(expected);
    }
    return {};
}

TEST(UrlCorpus, EveryCaseMatchesOrIsAKnownDifference) {
    const std::string path = std::string(HUB_TESTDATA_DIR) + "/urltestdata.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) GTEST_SKIP() << "URL corpus not found at " << path << "; the corpus run is skipped";
    std::stringstream text;
    text << file.rdbuf();
    auto corpus = json::parse_strict(text.str());
    ASSERT_TRUE(corpus) << corpus.error();

    int cases = 0;
    std::map<std::string, bool> known_seen;
    for (const auto& entry : *corpus) {
        if (!entry.is_object()) continue;  // comment lines
        ++cases;
        const std::string key = describe_case(entry);
        const std::string difference = first_difference(entry, parse_case(entry));
        const bool known = kKnownDifferences.count(key) > 0;
        if (known) known_seen[key] = true;
        if (!difference.empty() && !known) ADD_FAILURE() << key << ": " << difference;
        if (difference.empty() && known) {
            ADD_FAILURE() << key << " now passes (" << kKnownDifferences.at(key) << "): remove it from the list";
        }
    }
    EXPECT_GT(cases, 800);
    for (const auto& [key, reason] : kKnownDifferences) {
        (void)reason;
        EXPECT_TRUE(known_seen.count(key)) << key << " is listed as a known difference but is not in the corpus";
    }
}

}  // namespace
}  // namespace hub
