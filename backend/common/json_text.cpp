#include "common/json_text.hpp"

namespace hub::json {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

template <typename J>
std::string dump_compact(const J& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

}  // namespace

std::string compact(const Json& value) { return dump_compact(value); }
std::string compact(const OrderedJson& value) { return dump_compact(value); }

std::string quote(std::string_view text) { return dump_compact(Json(std::string(text))); }

Result<Json> parse_strict(std::string_view text) {
    // nlohmann skips a leading byte-order mark on its own; this reader must not.
    if (text.starts_with(kByteOrderMark)) {
        return fail("unexpected byte-order mark at the start of the text");
    }
    try {
        return Json::parse(text.begin(), text.end(), nullptr, true, false);
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
}

}  // namespace hub::json
