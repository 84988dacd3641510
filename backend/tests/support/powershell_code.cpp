/*
 * Blanks the text of PowerShell strings and comments while keeping code at the same byte offsets.
 * CodeMask walks the script once with the cursor i_, reading from s_ and writing blanks into out_,
 * which starts as a copy of the script. code() dispatches on whatever starts at the cursor, and
 * double_quoted() calls back into code(true) for each $( ), which returns at its closing
 * parenthesis.
 */
#include "support/powershell_code.hpp"

namespace hub::test_support {
namespace {

class CodeMask {
public:
    explicit CodeMask(std::string_view script) : s_(script), out_(script) {}

    std::string run() {
        code(false);
        return std::move(out_);
    }

private:
    bool at(std::string_view token) const { return s_.substr(i_, token.size()) == token; }

    std::size_t find_or_end(std::string_view token) const {
        const auto found = s_.find(token, i_);
        return found == std::string_view::npos ? s_.size() : found;
    }

    // Blanks everything from here up to `end`, line breaks excepted, and moves past it.
    void blank_to(std::size_t end) {
        // Callers may pass an end past the script, such as find_or_end("#>") + 2 for an unclosed
        // comment, so the loop also stops at the script's end.
        for (; i_ < end && i_ < s_.size(); ++i_) {
            if (s_[i_] != '\n' && s_[i_] != '\r') out_[i_] = ' ';
        }
    }

    // Code up to the end of the script or, inside a $( ), up to the parenthesis that closes it.
    void code(bool in_subexpression) {
        int depth = 0;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (at("<#")) {
                blank_to(find_or_end("#>") + 2);
            } else if (c == '#') {
                blank_to(find_or_end("\n"));
            } else if (at("@'") || at("@\"")) {
                // The here-string ends at a line break, its own quote and '@'; the + 3 blanks
                // through that '@'.
                const char close[] = {'\n', s_[i_ + 1], '@', '\0'};
                blank_to(find_or_end(close) + 3);
            } else if (c == '\'') {
                single_quoted();
            } else if (c == '"') {
                double_quoted();
            } else {
                if (in_subexpression && c == '(') ++depth;
                // depth counts nested parentheses, so in $(f (1)) the first ')' only lowers it and
                // the second returns with the cursor on it.
                if (in_subexpression && c == ')' && depth-- == 0) return;
                ++i_;
            }
        }
    }

    void single_quoted() {
        ++i_;
        while (i_ < s_.size()) {
            if (at("''")) {
                blank_to(i_ + 2);
            } else if (s_[i_] == '\'') {
                ++i_;
                return;
            } else {
                blank_to(i_ + 1);
            }
        }
    }

    void double_quoted() {
        ++i_;
        while (i_ < s_.size()) {
            if (s_[i_] == '`' || at("\"\"")) {
                blank_to(i_ + 2);
            } else if (s_[i_] == '"') {
                ++i_;
                return;
            } else if (at("$(")) {
                i_ += 2;
                code(true);
                // Steps over the ')' that closed the subexpression; it stays in the output as
                // code.
                if (i_ < s_.size()) ++i_;
            } else {
                blank_to(i_ + 1);
            }
        }
    }

    std::string_view s_;
    std::string out_;
    std::size_t i_ = 0;
};

}  // namespace

std::string powershell_code(std::string_view script) { return CodeMask(script).run(); }

}  // namespace hub::test_support
