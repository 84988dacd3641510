// The desktop entry's Exec quoting and the user's default handler in mimeapps.list.
#include <gtest/gtest.h>

#include "platform/desktop_entry.hpp"

namespace hub {
namespace {

using platform::mimeapps_with_default_handler;
using platform::quote_exec_argument;

// One quoting case: its test name, the raw argument, and the exact text expected in the Exec key.
struct QuoteCase {
    const char* name;
    std::string argument;
    std::string written;
};

class ExecQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuoting, WritesTheArgumentAsTheKeyValue) { EXPECT_EQ(quote_exec_argument(GetParam().argument), GetParam().written); }

// The expectations are C++ literals, so their backslashes halve on reading. The file gets four
// backslashes for one, and two before each quote, dollar and backtick. A line break becomes
// backslash and n, and percent is doubled in place. Surrounding quotes come only with a blank or
// another special character; an empty argument gives two quotes.
INSTANTIATE_TEST_SUITE_P(
    DesktopEntry, ExecQuoting,
    ::testing::Values(
        QuoteCase{"plain", "/opt/hub/mirecastle-hub", "/opt/hub/mirecastle-hub"},
        QuoteCase{"blank", "/opt/My Apps/hub", "\"/opt/My Apps/hub\""},
        QuoteCase{"percent_doubled", "/opt/100%/hub", "/opt/100%%/hub"},
        QuoteCase{"quote_dollar_backtick", "/a \"b\" $c `d`", "\"/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\`\""},
        QuoteCase{"backslash_is_four", "/a\\b", "\"/a\\\\\\\\b\""},
        QuoteCase{"single_quote_and_semicolon", "/it's;x", "\"/it's;x\""},
        QuoteCase{"line_break", "/a\nb", "\"/a\\nb\""},
        QuoteCase{"empty", "", "\"\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The Exec line must give the quoted program before %u, and MimeType must claim the scheme's
// x-scheme-handler type.
TEST(DesktopEntry, NamesTheProgramAndTheScheme) {
    const auto entry = platform::url_handler_desktop_entry("/opt/My Apps/hub", "Mirecastle Hub", "mirecastle");
    EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/hub\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/mirecastle;\n"), std::string::npos) << entry;
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
}

// One mimeapps.list case: its name, the file's text before, and the text expected after.
struct MimeappsCase {
    const char* name;
    std::string before;
    std::string after;
};

class MimeappsUpdate : public ::testing::TestWithParam<MimeappsCase> {};

// The scheme and desktop id stay fixed; each case varies only the file's text.
TEST_P(MimeappsUpdate, SetsOurDefaultAndKeepsEveryOtherLine) {
    EXPECT_EQ(mimeapps_with_default_handler(GetParam().before, "mirecastle", "com.mirecastle.hub.desktop"),
              GetParam().after);
}

// The line each case expects the Default Applications group to hold for the scheme.
const std::string kOurs = "x-scheme-handler/mirecastle=com.mirecastle.hub.desktop;\n";

// The rules the cases show. Our line goes first in an existing Default Applications group. A
// missing group is appended at the end, after a line break is added to an unterminated last line.
// An older value of the same key, even with blanks around "=", is replaced. A longer key sharing
// the prefix, and the same key in another group, stay.
INSTANTIATE_TEST_SUITE_P(
    DesktopEntry, MimeappsUpdate,
    ::testing::Values(
        MimeappsCase{"empty_file", "", "[Default Applications]\n" + kOurs},
        MimeappsCase{"other_groups_kept",
                     "[Added Associations]\ntext/plain=vim.desktop;\n",
                     "[Added Associations]\ntext/plain=vim.desktop;\n[Default Applications]\n" + kOurs},
        MimeappsCase{"last_line_without_break",
                     "[Added Associations]\ntext/plain=vim.desktop;",
                     "[Added Associations]\ntext/plain=vim.desktop;\n[Default Applications]\n" + kOurs},
        MimeappsCase{"existing_group_keeps_its_lines",
                     "# mine\n[Default Applications]\ntext/html=firefox.desktop\n\n[Removed Associations]\nx=y\n",
                     "# mine\n[Default Applications]\n" + kOurs +
                         "text/html=firefox.desktop\n\n[Removed Associations]\nx=y\n"},
        MimeappsCase{"older_handler_replaced",
                     "[Default Applications]\nx-scheme-handler/mirecastle = old.desktop\nx-scheme-handler/mirecastlex=a\n",
                     "[Default Applications]\n" + kOurs + "x-scheme-handler/mirecastlex=a\n"},
        MimeappsCase{"same_key_in_other_group_kept",
                     "[Added Associations]\nx-scheme-handler/mirecastle=other.desktop;\n",
                     "[Added Associations]\nx-scheme-handler/mirecastle=other.desktop;\n[Default Applications]\n" + kOurs}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hub
