#include "common/json_text.hpp"

namespace hub::json {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

template <typename J>
std::string dump_compact(const J& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Builds the document like the library's own reader, and stops at the first container that
// would open one level too deep.
class DepthLimitedReader {
public:
    explicit DepthLimitedReader(Json& root) : builder_(root, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return builder_.number_float(value, text);
    }
    bool string(Json::string_t& value) { return builder_.string(value); }
    bool binary(Json::binary_t& value) { return builder_.binary(value); }
    bool key(Json::string_t& name) { return builder_.key(name); }
    bool start_object(std::size_t size) { return open() && builder_.start_object(size); }
    bool start_array(std::size_t size) { return open() && builder_.start_array(size); }
    bool end_object() {
        --depth_;
        return builder_.end_object();
    }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        failure_ = error.what();
        return false;
    }

    const std::string& failure() const { return failure_; }

private:
    bool open() {
        if (++depth_ <= kMaxNestingDepth) return true;
        failure_ = too_deeply_nested();
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<Json> builder_;
    std::size_t depth_ = 0;
    std::string failure_;
};

}  // namespace

std::string too_deeply_nested() { return "nested deeper than " + std::to_string(kMaxNestingDepth) + " levels"; }

std::string compact(const Json& value) { return dump_compact(value); }
std::string compact(const OrderedJson& value) { return dump_compact(value); }

std::string quote(std::string_view text) { return dump_compact(Json(std::string(text))); }

Result<Json> parse_strict(std::string_view text) {
    // nlohmann skips a leading byte-order mark on its own; this reader must not.
    if (text.starts_with(kByteOrderMark)) {
        return fail("unexpected byte-order mark at the start of the text");
    }
    Json document;
    DepthLimitedReader reader(document);
    if (!Json::sax_parse(text.begin(), text.end(), &reader)) {
        return fail(reader.failure().empty() ? "not a JSON text" : reader.failure());
    }
    return document;
}

}  // namespace hub::json
