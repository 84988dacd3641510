/*
 * Checks glob matching, the list of granted host operations and the main window's permission
 * checks. Glob patterns match the whole text, case-sensitively. '?' stands for one code point,
 * even a multibyte one, and '*' for any run, including an empty one. Brackets take ranges and '!'
 * negation, and an unclosed bracket fails to compile. The main window's grants cover every listed
 * operation, but only for the label "main" at the local origin.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "context/glob_pattern.hpp"
#include "context/host_operations.hpp"
#include "context/window_permissions.hpp"

namespace {

using hub::shell::GlobPattern;
using hub::shell::PageOrigin;
using hub::shell::WindowPermissions;

TEST(GlobPattern, MatchesTableOfCases) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // "[]]" matches "]", so a ']' right after '[' is a literal. "窗?" matching "窗口" shows that '?'
    // consumes a whole UTF-8 character.
    const Case cases[] = {
        {"main", "main", true},     {"main", "Main", false},      {"main", "main2", false},
        {"main", "mai", false},     {"main", "", false},          {"", "", true},
        {"m?in", "main", true},     {"m?in", "min", false},       {"m*", "m", true},
        {"m*", "mirror", true},     {"*n", "main", true},         {"*n*a", "banana", true},
        {"a*b*c", "abxbyc", true},  {"a*b*c", "abxbyd", false},   {"**", "x", true},
        {"[mn]ain", "nain", true},  {"[mn]ain", "pain", false},   {"[a-c]x", "bx", true},
        {"[!a-c]x", "bx", false},   {"[!a-c]x", "dx", true},      {"[]]", "]", true},
        {"窗?", "窗口", true},      {"?", "窗", true},            {"w-[0-9]", "w-7", true},
    };
    for (const auto& c : cases) {
        auto pattern = GlobPattern::compile(c.pattern);
        // ASSERT ends the test at the first pattern that fails to compile, since dereferencing it
        // would be invalid.
        ASSERT_TRUE(pattern.ok()) << c.pattern;
        EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " / " << c.text;
    }
    EXPECT_FALSE(GlobPattern::compile("[ab").ok());
}

TEST(GlobPattern, MainWindowPatternIsFourLiterals) {
    const auto pattern = hub::shell::main_window_pattern();
    // Four literal tokens and no wildcards mean only the exact label "main" matches.
    ASSERT_EQ(pattern.tokens().size(), 4u);
    const char32_t expected[] = {U'm', U'a', U'i', U'n'};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pattern.tokens()[i].kind, GlobPattern::Token::Kind::literal);
        EXPECT_EQ(pattern.tokens()[i].literal, expected[i]);
    }
    EXPECT_TRUE(pattern.matches("main"));
    EXPECT_FALSE(pattern.matches("main-2"));
}

TEST(HostOperations, NinetyFourDistinctGroupedNames) {
    std::set<std::string> names;
    std::set<std::string> groups;
    for (const auto op : hub::shell::kGrantedHostOperations) {
        const auto colon = op.find(':');
        // Every operation name must contain "group:" before its name, and the part before the
        // first colon is its group.
        ASSERT_NE(colon, std::string_view::npos) << op;
        groups.emplace(op.substr(0, colon));
        names.emplace(op);
    }
    // Names are gathered in a set, so a duplicate would bring the count below 94.
    EXPECT_EQ(names.size(), 94u);
    EXPECT_EQ(groups, (std::set<std::string>{"app", "deep-link", "event", "image", "menu", "path", "resources", "shell", "tray", "webview", "window"}));
}

TEST(WindowPermissions, MainWindowAtTheLocalOriginOnly) {
    const auto permissions = WindowPermissions::for_main_window();
    EXPECT_EQ(permissions.grants().size(), 94u);
    for (const auto op : hub::shell::kGrantedHostOperations) {
        // Changing either the window label or the origin alone must turn a granted operation into
        // a refusal.
        EXPECT_TRUE(permissions.check("main", PageOrigin::local, op).ok()) << op;
        EXPECT_FALSE(permissions.check("other", PageOrigin::local, op).ok()) << op;
        EXPECT_FALSE(permissions.check("main", PageOrigin::remote, op).ok()) << op;
    }
}

TEST(WindowPermissions, RefusesWhatIsNotGranted) {
    const auto permissions = WindowPermissions::for_main_window();
    // These are near misses: ungranted operations of granted groups, a bare group, an unknown
    // name, a trailing space and a capital letter. Each must be refused by exact comparison.
    for (const char* op : {"window:close", "window:set_size", "window:create", "webview:create", "shell:execute",
                           "shell:kill", "deep-link:register", "deep-link:is_registered", "event", "list_tools",
                           "event:listen ", "Event:listen"}) {
        auto status = permissions.check("main", PageOrigin::local, op);
        ASSERT_FALSE(status.ok()) << op;
        // The refusal message must name the operation it refused.
        EXPECT_NE(status.error().find(op), std::string::npos) << status.error();
    }
}

}  // namespace
