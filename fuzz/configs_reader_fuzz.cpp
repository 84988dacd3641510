// The configs.json reader on any text: a list it accepts, written back as the file is
// written, reads back as the same list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/pretty_json.hpp"
#include "engine/saved_configs.hpp"
#include "fuzz_check.hpp"

namespace {

bool same(const std::vector<hub::SavedConfig>& a, const std::vector<hub::SavedConfig>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].env != b[i].env) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hub;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto configs = read_saved_configs(text);
    if (!configs) return 0;
    json::OrderedJson document = json::OrderedJson::object();
    document["configs"] = configs_json(*configs);
    auto written = pretty_json_text(document);
    fuzz::require(written.ok(), "an accepted list can be written");
    auto again = read_saved_configs(*written);
    fuzz::require(again.has_value(), "the written list is read again");
    fuzz::require(same(*again, *configs), "the written list reads back the same");
    return 0;
}
