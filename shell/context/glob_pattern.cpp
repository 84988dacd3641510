/*
 * Compiles a glob into tokens over decoded code points and matches labels against them. compile
 * turns each '?', '*', "[...]" and other character into one token, folding a run of '*' into one.
 * matches decodes the text and walks tokens and characters together, backtracking only to the
 * latest '*'. Text that is not valid UTF-8 never matches, and a pattern that is not valid UTF-8 or
 * leaves a '[' unclosed fails to compile.
 */
#include "context/glob_pattern.hpp"

#include <optional>

#include "text/utf8.hpp"
#include "base/fatal.hpp"

namespace hub::shell {

namespace {

GlobPattern::Token token_of(GlobPattern::Token::Kind kind, char32_t literal = 0) {
    GlobPattern::Token token;
    token.kind = kind;
    token.literal = literal;
    return token;
}

Result<std::u32string> decode(std::string_view text) {
    std::u32string out;
    while (!text.empty()) {
        const auto d = utf8::decode_front(text);
        if (!d) return fail("not valid UTF-8");
        out.push_back(d->cp);
        text.remove_prefix(d->length);
    }
    return out;
}

// Parses the class that starts after '[' at `pos`; moves `pos` past the closing ']'.
std::optional<GlobPattern::Token> parse_class(const std::u32string& p, std::size_t& pos) {
    GlobPattern::Token token = token_of(GlobPattern::Token::Kind::char_class);
    if (pos < p.size() && p[pos] == U'!') {
        token.negated = true;
        ++pos;
    }
    // A ']' right at the start belongs to the class.
    bool first = true;
    while (pos < p.size() && (first || p[pos] != U']')) {
        const char32_t low = p[pos];
        // A range needs a character after '-' other than ']'. With "[a-]", 'a' and '-' each become
        // one-character ranges, and the ']' closes the class.
        if (pos + 2 < p.size() && p[pos + 1] == U'-' && p[pos + 2] != U']') {
            token.ranges.push_back({low, p[pos + 2]});
            pos += 3;
        } else {
            token.ranges.push_back({low, low});
            ++pos;
        }
        first = false;
    }
    // The pattern ended before a closing ']', so compile reports an unclosed '['.
    if (pos >= p.size()) return std::nullopt;
    ++pos;  // the closing ']'
    return token;
}

bool token_accepts(const GlobPattern::Token& token, char32_t c) {
    using Kind = GlobPattern::Token::Kind;
    switch (token.kind) {
        case Kind::literal: return token.literal == c;
        case Kind::any_char: return true;
        case Kind::char_class: {
            bool inside = false;
            for (const auto& r : token.ranges) inside = inside || (c >= r.first && c <= r.last);
            // Comparing with negated flips membership for "[!...]".
            return inside != token.negated;
        }
        // matches consumes any_run tokens itself, so they never reach this switch; the false
        // return keeps every path returning.
        case Kind::any_run: break;
    }
    return false;
}

}  // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
    auto decoded = decode(pattern);
    if (!decoded) return fail("invalid glob pattern \"" + std::string(pattern) + "\": " + decoded.error());
    const std::u32string& p = *decoded;
    GlobPattern glob;
    for (std::size_t pos = 0; pos < p.size();) {
        const char32_t c = p[pos++];
        if (c == U'?') {
            glob.tokens_.push_back(token_of(Token::Kind::any_char));
        } else if (c == U'*') {
            // A run of stars means the same as one.
            if (glob.tokens_.empty() || glob.tokens_.back().kind != Token::Kind::any_run) {
                glob.tokens_.push_back(token_of(Token::Kind::any_run));
            }
        } else if (c == U'[') {
            auto token = parse_class(p, pos);
            if (!token) return fail("invalid glob pattern \"" + std::string(pattern) + "\": unclosed '['");
            glob.tokens_.push_back(std::move(*token));
        } else {
            glob.tokens_.push_back(token_of(Token::Kind::literal, c));
        }
    }
    return glob;
}

bool GlobPattern::matches(std::string_view text) const {
    const auto decoded = decode(text);
    if (!decoded) return false;
    const std::u32string& s = *decoded;
    // Greedy matching with one backtrack point: the latest '*'.
    std::size_t t = 0, i = 0;
    std::optional<std::size_t> star_token;
    std::size_t star_text = 0;
    // For "*b" against "ab": the star is recorded at text 0, 'b' fails on 'a', so the star absorbs
    // 'a' and matching resumes at index 1, where 'b' matches and both ends are reached.
    while (i < s.size()) {
        if (t < tokens_.size() && tokens_[t].kind == Token::Kind::any_run) {
            star_token = t++;
            star_text = i;
        } else if (t < tokens_.size() && token_accepts(tokens_[t], s[i])) {
            ++t;
            ++i;
        } else if (star_token) {
            t = *star_token + 1;
            i = ++star_text;
        } else {
            return false;
        }
    }
    while (t < tokens_.size() && tokens_[t].kind == Token::Kind::any_run) ++t;
    return t == tokens_.size();
}

// expect turns a failure to compile this literal into a fatal error.
GlobPattern main_window_pattern() {
    return expect(GlobPattern::compile("main"));
}

}  // namespace hub::shell
