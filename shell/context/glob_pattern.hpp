#pragma once
// Glob patterns for window labels: '?' is one character, '*' any run of characters,
// "[...]" a character class ("[!...]" negated, "a-z" a range); every other character
// matches itself. Matching works on Unicode scalar values.

#include <string_view>
#include <vector>

#include "result/result.hpp"

namespace hub::shell {

class GlobPattern {
public:
    struct Range {
        char32_t first;
        char32_t last;
    };
    struct Token {
        enum class Kind { literal, any_char, any_run, char_class } kind = Kind::literal;
        char32_t literal = 0;
        std::vector<Range> ranges;  // char_class only
        bool negated = false;       // char_class only
    };

    static Result<GlobPattern> compile(std::string_view pattern);

    bool matches(std::string_view text) const;

private:
    std::vector<Token> tokens_;
};

// The label pattern that every grant of the window "main" carries.
GlobPattern main_window_pattern();

}  // namespace hub::shell
