// The basic URL parser of the URL Standard, without state overrides (no setters here).
#include <algorithm>
#include <string>

#include "url/code_points.hpp"
#include "url/host.hpp"
#include "url/percent_encoding.hpp"
#include "url/url.hpp"

namespace hub::url {

namespace {

using namespace detail;

// One value per state of the URL Standard's basic parser. step dispatches on it, and each state
// either consumes the current code point or calls reconsume so the next state sees it.
enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

bool is_c0_control_or_space(char32_t c) { return c <= 0x20; }
bool is_tab_or_newline(char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D; }

// Leading and trailing C0 controls and spaces go, and so does every tab and line break.
std::u32string clean_input(std::string_view input) {
    std::u32string text = utf8::to_code_points(input);
    const auto first = std::find_if_not(text.begin(), text.end(), is_c0_control_or_space);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), is_c0_control_or_space).base();
    std::u32string out;
    // Input made only of controls and blanks becomes empty text. It then parses as the base
    // without its fragment, or fails when there is no base.
    if (first < last) std::copy_if(first, last, std::back_inserter(out), [](char32_t c) { return !is_tab_or_newline(c); });
    return out;
}

// A drive letter is exactly two code points: an ASCII letter, then ':' or '|'. "C|" qualifies, but
// "C:/" does not.
bool is_windows_drive_letter(std::u32string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return is_windows_drive_letter(text) && text[1] == ':';
}

// The letter must also end the rest of the input or be followed by '/', '\', '?' or '#'. So "c:x"
// does not start with a drive letter.
bool starts_with_windows_drive_letter(std::u32string_view rest) {
    if (rest.size() < 2 || !is_windows_drive_letter(rest.substr(0, 2))) return false;
    if (rest.size() == 2) return true;
    const char32_t third = rest[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(static_cast<unsigned char>(x)) == ascii_lower(static_cast<unsigned char>(y));
           });
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ignoring_ascii_case(s, "%2e"); }

// Dot segments may be percent-encoded in either case: "%2E" is a single dot, and ".%2e" is a
// double one.
bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.") ||
           equals_ignoring_ascii_case(s, "%2e%2e");
}

class Parser {
public:
    // The input is cleaned once here, and every pointer value indexes the cleaned code points.
    Parser(std::string_view input, const Url* base) : input_(clean_input(input)), base_(base) {}

    Result<Url> run();

private:
    // Before the first code point (after "start over") reads as a NUL, never as the end.
    char32_t at(std::ptrdiff_t i) const {
        if (i < 0) return 0;
        return i < static_cast<std::ptrdiff_t>(input_.size()) ? input_[static_cast<std::size_t>(i)] : kEndOfInput;
    }
    char32_t c() const { return at(pointer_); }
    std::u32string_view remaining() const {
        // Gives what follows the current code point. It is empty at or past the end, and at
        // pointer -1 it is the whole input.
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next < input_.size() ? std::u32string_view(input_).substr(next) : std::u32string_view();
    }
    std::u32string_view rest_of_input() const {
        // Unlike remaining, this view starts at the current code point itself.
        return std::u32string_view(input_).substr(std::min(static_cast<std::size_t>(pointer_), input_.size()));
    }
    bool special() const { return url_.is_special(); }
    // A backslash counts as a slash only for special schemes.
    bool is_slash() const { return c() == '/' || (special() && c() == '\\'); }
    bool ends_authority() const { return c() == kEndOfInput || is_slash() || c() == '?' || c() == '#'; }
    // Steps back so that the next round sees the current code point again.
    void reconsume() { --pointer_; }
    void shorten_path();
    void take_base_authority();
    // emplace replaces a query copied from the base with an empty one before the new query is
    // appended.
    void start_query() { url_.query.emplace(); state_ = State::query; }
    void start_fragment() { url_.fragment.emplace(); state_ = State::fragment; }

    // Each fails with the reason the input is not a URL, or succeeds to go on.
    Status step();
    void scheme_start_state();
    void scheme_state();
    Status no_scheme_state();
    void relative_state();
    void relative_slash_state();
    Status authority_state();
    Status host_state();
    Status port_state();
    void file_state();
    void file_slash_state();
    Status file_host_state();
    void path_start_state();
    void path_state();
    void opaque_path_state();

    std::u32string input_;
    const Url* base_;
    Url url_;
    State state_ = State::scheme_start;
    std::ptrdiff_t pointer_ = 0;
    // Holds the scheme, then the authority text, then the host or port text. Each state that
    // finishes with it clears it.
    std::u32string buffer_;
    // Holds the path segment being read, already percent-encoded. file_host_state may seed it with
    // a drive letter.
    std::string path_buffer_;
    // Set at the first '@'. Any later '@' is kept in the credentials as %40.
    bool at_sign_seen_ = false;
    // Set between '[' and ']' so that the colons of an IPv6 address do not start the port.
    bool inside_brackets_ = false;
    // Set at the first ':' of the credentials. Code points after it go to the password.
    bool password_token_seen_ = false;
};

Result<Url> Parser::run() {
    for (;;) {
        HUB_TRY(step());
        // Each state sees the end-of-input value once before the loop stops. States that finish a
        // host, port or path segment at the end therefore get to run.
        if (c() == kEndOfInput) break;
        ++pointer_;
    }
    return std::move(url_);
}

Status Parser::step() {
    switch (state_) {
        case State::scheme_start: scheme_start_state(); return {};
        case State::scheme: scheme_state(); return {};
        case State::no_scheme: return no_scheme_state();
        case State::special_relative_or_authority:
            // Two slashes go straight to ignoring slashes. The second slash is consumed here by
            // moving the pointer.
            if (c() == '/' && remaining().starts_with(U'/')) {
                state_ = State::special_authority_ignore_slashes;
                ++pointer_;
            } else {
                state_ = State::relative;
                reconsume();
            }
            return {};
        case State::path_or_authority:
            if (c() == '/') {
                state_ = State::authority;
            } else {
                state_ = State::path;
                reconsume();
            }
            return {};
        case State::relative: relative_state(); return {};
        case State::relative_slash: relative_slash_state(); return {};
        case State::special_authority_slashes:
            state_ = State::special_authority_ignore_slashes;
            if (c() == '/' && remaining().starts_with(U'/')) {
                ++pointer_;
            } else {
                reconsume();
            }
            return {};
        case State::special_authority_ignore_slashes:
            // Any mix and number of slashes and backslashes are skipped before the authority.
            if (c() != '/' && c() != '\\') {
                state_ = State::authority;
                reconsume();
            }
            return {};
        case State::authority: return authority_state();
        case State::host: return host_state();
        case State::port: return port_state();
        case State::file: file_state(); return {};
        case State::file_slash: file_slash_state(); return {};
        case State::file_host: return file_host_state();
        case State::path_start: path_start_state(); return {};
        case State::path: path_state(); return {};
        case State::opaque_path: opaque_path_state(); return {};
        case State::query:
            if (c() == '#') {
                start_fragment();
            } else if (c() != kEndOfInput) {
                // Special schemes percent-encode a wider set in the query than other schemes do.
                append_percent_encoded(*url_.query, c(), special() ? EncodeSet::special_query : EncodeSet::query);
            }
            return {};
        case State::fragment:
            if (c() != kEndOfInput) append_percent_encoded(*url_.fragment, c(), EncodeSet::fragment);
            return {};
    }
    return {};
}

void Parser::scheme_start_state() {
    if (is_ascii_alpha(c())) {
        buffer_.push_back(ascii_lower(c()));
        state_ = State::scheme;
    } else {
        state_ = State::no_scheme;
        reconsume();
    }
}

void Parser::scheme_state() {
    const char32_t ch = c();
    if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
        buffer_.push_back(ascii_lower(ch));
        return;
    }
    if (ch != ':') {
        // Not a scheme after all: read the whole input again without one.
        buffer_.clear();
        state_ = State::no_scheme;
        // Run's increment turns -1 into 0, so no_scheme starts at the first code point.
        pointer_ = -1;
        return;
    }
    url_.scheme = utf8::from_code_points(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
        state_ = State::file;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
        state_ = State::special_relative_or_authority;
    } else if (special()) {
        state_ = State::special_authority_slashes;
    } else if (remaining().starts_with(U'/')) {
        state_ = State::path_or_authority;
        ++pointer_;
    } else {
        // Anything else, such as "mailto:x", has an opaque path kept as one string.
        url_.has_opaque_path = true;
        state_ = State::opaque_path;
    }
}

Status Parser::no_scheme_state() {
    // With an opaque-path base, only a fragment-only input like "#x" resolves; it keeps the base's
    // path and query.
    if (!base_ || (base_->has_opaque_path && c() != '#')) return fail("relative URL without a base");
    if (base_->has_opaque_path) {
        url_.scheme = base_->scheme;
        url_.has_opaque_path = true;
        url_.opaque_path = base_->opaque_path;
        url_.query = base_->query;
        start_fragment();
    } else {
        state_ = base_->scheme == "file" ? State::file : State::relative;
        reconsume();
    }
    return {};
}

void Parser::take_base_authority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
}

void Parser::relative_state() {
    url_.scheme = base_->scheme;
    if (is_slash()) {
        state_ = State::relative_slash;
        return;
    }
    take_base_authority();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c() == '?') {
        start_query();
    } else if (c() == '#') {
        start_fragment();
    } else if (c() != kEndOfInput) {
        url_.query.reset();
        shorten_path();
        state_ = State::path;
        reconsume();
    }
}

void Parser::relative_slash_state() {
    if (is_slash()) {
        state_ = special() ? State::special_authority_ignore_slashes : State::authority;
        return;
    }
    // A single slash keeps the base's authority but starts the path from nothing.
    take_base_authority();
    state_ = State::path;
    reconsume();
}

Status Parser::authority_state() {
    if (c() == '@') {
        // A second '@' means the earlier one belonged to the credentials, so %40 is prepended to
        // the text read since then.
        if (at_sign_seen_) buffer_.insert(0, U"%40");
        at_sign_seen_ = true;
        for (const char32_t code_point : buffer_) {
            if (code_point == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            append_percent_encoded(password_token_seen_ ? url_.password : url_.username, code_point,
                                   EncodeSet::userinfo);
        }
        buffer_.clear();
    } else if (ends_authority()) {
        if (at_sign_seen_ && buffer_.empty()) return fail("missing host after the credentials");
        // Rewinds so the host state rereads that text from the input. With "user@host/" and the
        // pointer at '/', the buffer "host" is four long, so the pointer steps back five to '@',
        // and run's increment lands on 'h'.
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::host;
    } else {
        buffer_.push_back(c());
    }
    return {};
}

Status Parser::host_state() {
    if (c() == ':' && !inside_brackets_) {
        if (buffer_.empty()) return fail("missing host");
        // Hosts of non-special schemes are read as opaque.
        auto host = parse_host(utf8::from_code_points(buffer_), !special());
        if (!host) return host.failure();
        url_.host = std::move(*host);
        buffer_.clear();
        state_ = State::port;
    } else if (ends_authority()) {
        reconsume();
        if (special() && buffer_.empty()) return fail("missing host");
        auto host = parse_host(utf8::from_code_points(buffer_), !special());
        if (!host) return host.failure();
        url_.host = std::move(*host);
        buffer_.clear();
        state_ = State::path_start;
    } else {
        if (c() == '[') inside_brackets_ = true;
        if (c() == ']') inside_brackets_ = false;
        buffer_.push_back(c());
    }
    return {};
}

Status Parser::port_state() {
    if (is_ascii_digit(c())) {
        buffer_.push_back(c());
        return {};
    }
    if (!ends_authority()) return fail("invalid port");
    if (!buffer_.empty()) {
        std::uint32_t port = 0;
        for (const char32_t digit : buffer_) {
            // Checking after each digit stops the value before it can overflow 32 bits, however
            // many digits there are.
            port = port * 10 + (digit - '0');
            if (port > 65535) return fail("port out of range");
        }
        if (default_port(url_.scheme) == port) {
            url_.port.reset();
        } else {
            url_.port = static_cast<std::uint16_t>(port);
        }
        buffer_.clear();
    }
    state_ = State::path_start;
    reconsume();
    return {};
}

void Parser::file_state() {
    url_.scheme = "file";
    // file URLs always have a host, which is empty unless set later.
    url_.host = "";
    if (c() == '/' || c() == '\\') {
        state_ = State::file_slash;
        return;
    }
    if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        url_.path = base_->path;
        url_.query = base_->query;
        if (c() == '?') {
            start_query();
            return;
        }
        if (c() == '#') {
            start_fragment();
            return;
        }
        // At the end of the input the URL is the base's, fragment aside.
        if (c() == kEndOfInput) return;
        url_.query.reset();
        // A relative input starting with a drive letter replaces the whole base path. Any other
        // input keeps the base path minus its last segment.
        if (!starts_with_windows_drive_letter(rest_of_input())) {
            shorten_path();
        } else {
            url_.path.clear();
        }
    }
    state_ = State::path;
    reconsume();
}

void Parser::file_slash_state() {
    if (c() == '/' || c() == '\\') {
        state_ = State::file_host;
        return;
    }
    if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        if (!starts_with_windows_drive_letter(rest_of_input()) &&
            !base_->path.empty() && is_normalized_windows_drive_letter(base_->path[0])) {
            url_.path.push_back(base_->path[0]);
        }
    }
    state_ = State::path;
    reconsume();
}

Status Parser::file_host_state() {
    if (c() != kEndOfInput && c() != '/' && c() != '\\' && c() != '?' && c() != '#') {
        buffer_.push_back(c());
        return {};
    }
    reconsume();
    if (is_windows_drive_letter(std::u32string_view(buffer_))) {
        // The drive letter is not a host: the path state takes the buffer as its first segment.
        path_buffer_ = utf8::from_code_points(buffer_);
        buffer_.clear();
        state_ = State::path;
        return {};
    }
    if (buffer_.empty()) {
        url_.host = "";
    } else {
        auto host = parse_host(utf8::from_code_points(buffer_), false);
        if (!host) return host.failure();
        // The host "localhost" is stored as an empty host.
        url_.host = *host == "localhost" ? std::string() : std::move(*host);
        buffer_.clear();
    }
    state_ = State::path_start;
    return {};
}

void Parser::path_start_state() {
    if (special()) {
        state_ = State::path;
        if (c() != '/' && c() != '\\') reconsume();
    } else if (c() == '?') {
        start_query();
    } else if (c() == '#') {
        start_fragment();
    } else if (c() != kEndOfInput) {
        state_ = State::path;
        if (c() != '/') reconsume();
    }
}

void Parser::path_state() {
    const bool slash = is_slash();
    if (!slash && c() != kEndOfInput && c() != '?' && c() != '#') {
        append_percent_encoded(path_buffer_, c(), EncodeSet::path);
        return;
    }
    // On ".." the last segment goes. When no slash follows, an empty segment is added, so
    // "/a/b/.." ends as "/a/".
    if (is_double_dot_segment(path_buffer_)) {
        shorten_path();
        if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(path_buffer_)) {
        // A "." followed by a slash adds nothing; at the end it adds an empty segment.
        if (!slash) url_.path.emplace_back();
    } else {
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(path_buffer_)) {
            // When the first segment of a file path is a drive letter, its '|' becomes ':', so
            // "C|" becomes "C:".
            path_buffer_[1] = ':';
        }
        url_.path.push_back(std::move(path_buffer_));
    }
    path_buffer_.clear();
    if (c() == '?') start_query();
    if (c() == '#') start_fragment();
}

void Parser::opaque_path_state() {
    if (c() == '?') {
        start_query();
    } else if (c() == '#') {
        start_fragment();
    } else if (c() == ' ') {
        // A blank right before the query or fragment would be lost when they are removed.
        const auto rest = remaining();
        url_.opaque_path += (rest.starts_with(U'?') || rest.starts_with(U'#')) ? "%20" : " ";
    } else if (c() != kEndOfInput) {
        append_percent_encoded(url_.opaque_path, c(), EncodeSet::c0_control);
    }
}

void Parser::shorten_path() {
    // A file path holding only a normalized drive letter is never shortened, so ".." cannot climb
    // above "C:".
    if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0])) return;
    if (!url_.path.empty()) url_.path.pop_back();
}

}  // namespace

// Resolves against base when base is non-null. base is only read, and it must stay valid for the
// whole call.
Result<Url> parse(std::string_view input, const Url* base) { return Parser(input, base).run(); }

// The schemes listed here have default ports; any other scheme, file included, yields nullopt.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

}  // namespace hub::url
