// The URL parser on any bytes, alone and against a base with every part set: a URL it
// accepts is written out in a form that parses back to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "url/url.hpp"

namespace {

void check_round_trip(const hub::url::Url& url) {
    const std::string href = url.href();
    auto again = hub::url::parse(href);
    hub::fuzz::require(again.ok(), "the written URL parses");
    hub::fuzz::require(again->href() == href, "the written URL parses back to the same text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hub;
    static const url::Url base = url::parse("https://user:pass@example.org:8080/a/b/c?q=1#f").value();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto alone = url::parse(input)) check_round_trip(*alone);
    if (auto relative = url::parse(input, &base)) check_round_trip(*relative);
    return 0;
}
