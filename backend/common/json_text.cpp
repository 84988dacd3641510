#include "common/json_text.hpp"

#include "text/byte_words.hpp"
#include "common/unicode.hpp"
#include "text/utf8.hpp"

namespace hub::json {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Eight bytes that go into a string literal as they are: ASCII, no control character, no
// quotation mark, no backslash.
constexpr bool plain_word(std::uint64_t word) {
    using namespace hub::words;
    return !any_high_bit(word) && !any_below(word, 0x20) && !any_equal(word, '"') && !any_equal(word, '\\');
}

// The escape of an ASCII byte that cannot stand in a string literal as it is; the short
// forms where JSON has one, else \u00XX in lower case.
void append_escape(std::string& out, unsigned char b) {
    switch (b) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    constexpr char kHex[] = "0123456789abcdef";
    const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
    out.append(escape, sizeof escape);
}

template <typename J>
std::string dump_compact(const J& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Text that holds something to escape or non-ASCII characters to check.
void append_quoted_slowly(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out += '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* run = p;  // the bytes from here to p go out unchanged
    while (p != end) {
        if (end - p >= 8 && plain_word(words::load(p))) {
            p += 8;
            continue;
        }
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 0x80) {
            const auto d = utf8::decode_front(std::string_view(p, static_cast<std::size_t>(end - p)));
            if (!d) {
                // Invalid UTF-8: the library's replacement rules decide what is written.
                out.resize(start);
                out += dump_compact(Json(std::string(text)));
                return;
            }
            p += d->length;
        } else if (b < 0x20 || b == '"' || b == '\\') {
            out.append(run, p);
            append_escape(out, b);
            run = ++p;
        } else {
            ++p;
        }
    }
    out.append(run, p);
    out += '"';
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

bool is_plain_text(std::string_view text) {
    if (text.size() < 8) {
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') return false;
        }
        return true;
    }
    const char* const last = text.data() + text.size() - 8;
    for (const char* p = text.data(); p < last; p += 8) {
        if (!plain_word(words::load(p))) return false;
    }
    return plain_word(words::load(last));
}

std::string compact(const Json& value) { return dump_compact(value); }
std::string compact(const OrderedJson& value) { return dump_compact(value); }

void append_quoted(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    if (!is_plain_text(text)) return append_quoted_slowly(out, text);
    out += '"';
    out += text;
    out += '"';
}

std::string quote(std::string_view text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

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
