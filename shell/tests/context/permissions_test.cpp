/*
 * Tests the glob matcher used for window labels, the granted operation list and the main window's
 * permission check. Only window "main" at the local origin may use the granted operations, and a
 * refused operation is named in the error.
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
    // The table covers ? as exactly one character, a multi-byte one like 窗 included; * as any run,
    // the empty run too; bracket sets, ranges and [! negation; ] first in brackets as a literal;
    // and case-sensitive whole-text matching.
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
        ASSERT_TRUE(pattern.ok()) << c.pattern;
        EXPECT_EQ(pattern->matches(c.text), c.matches) << c.pattern << " / " << c.text;
    }
    // An unclosed bracket fails to compile rather than being taken literally.
    EXPECT_FALSE(GlobPattern::compile("[ab").ok());
}

TEST(GlobPattern, MainWindowPatternMatchesTheLabelMainOnly) {
    const auto pattern = hub::shell::main_window_pattern();
    EXPECT_TRUE(pattern.matches("main"));
    // Labels written in glob syntax must not match, which shows the main pattern is the bare
    // literal label.
    for (const char* label : {"Main", "main ", " main", "mai", "mainn", "main-2", "", "m?in", "*", "ma[i]n"}) {
        EXPECT_FALSE(pattern.matches(label)) << label;
    }
}

TEST(HostOperations, EachIsNamedOnceAsGroupAndOperation) {
    std::set<std::string_view> names;
    for (const auto op : hub::shell::kGrantedHostOperations) {
        const auto colon = op.find(':');
        // Each entry needs a non-empty group before its first colon and a non-empty operation
        // after it.
        ASSERT_TRUE(colon != std::string_view::npos && colon > 0 && colon + 1 < op.size()) << op;
        // set::insert gives false in .second for a name already seen.
        EXPECT_TRUE(names.insert(op).second) << op << " is granted twice";
    }
}

TEST(WindowPermissions, GrantsEveryRoleOfTheMainWindow) {
    const auto permissions = WindowPermissions::for_main_window();
    // One operation of each role the main window may use.
    for (const char* op : {"app:version", "event:listen", "event:unlisten", "image:rgba", "menu:popup", "path:join",
                           "resources:close", "tray:set_tooltip", "webview:list", "window:title",
                           "deep-link:get_current", "shell:open"}) {
        EXPECT_TRUE(permissions.check("main", PageOrigin::local, op).ok()) << op;
    }
}

TEST(WindowPermissions, MainWindowAtTheLocalOriginOnly) {
    const auto permissions = WindowPermissions::for_main_window();
    for (const auto op : hub::shell::kGrantedHostOperations) {
        EXPECT_TRUE(permissions.check("main", PageOrigin::local, op).ok()) << op;
        // The same operations are refused when they come from another label or from a remote page.
        EXPECT_FALSE(permissions.check("other", PageOrigin::local, op).ok()) << op;
        EXPECT_FALSE(permissions.check("main", PageOrigin::remote, op).ok()) << op;
    }
}

TEST(WindowPermissions, RefusesWhatIsNotGranted) {
    const auto permissions = WindowPermissions::for_main_window();
    // Refused: ungranted operations of granted groups, names without a group, and near misses with
    // a trailing space or different case, so names are compared whole and exactly.
    for (const char* op : {"window:close", "window:set_size", "window:create", "webview:create", "shell:execute",
                           "shell:kill", "deep-link:register", "deep-link:is_registered", "event", "list_tools",
                           "event:listen ", "Event:listen"}) {
        auto status = permissions.check("main", PageOrigin::local, op);
        ASSERT_FALSE(status.ok()) << op;
        EXPECT_NE(status.error().find(op), std::string::npos) << status.error();
    }
}

}  // namespace
