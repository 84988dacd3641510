// Which extended-length program paths may lose their "\\?\" prefix.
#include <gtest/gtest.h>

#include "platform/extended_length_path.hpp"

namespace hub {
namespace {

// One case: its test name, the path given, and whether the prefix should come off.
struct PrefixCase {
    const char* name;
    std::u16string path;
    bool stripped;
};

class PrefixStripping : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(PrefixStripping, KeepsThePrefixUnlessThePlainPathIsTheSame) {
    const auto& c = GetParam();
    // A stripped path loses exactly the four-unit "\\?\" prefix; otherwise the input comes back
    // unchanged.
    const std::u16string expected = c.stripped ? c.path.substr(4) : c.path;
    EXPECT_EQ(platform::strip_extended_length_prefix(c.path), expected);
}

// Builds a drive path of exactly total units, for total of at least 11: nine-unit folders while
// fourteen or more units are left, then x's and ".exe" filling the rest.
std::u16string long_path(std::size_t total) {
    std::u16string path = u"\\\\?\\C:\\";
    while (path.size() + 14 < total) path += u"abcdefgh\\";
    // For total 260: the seven-unit root plus 27 folders make 250 units, so six x's and ".exe"
    // bring it to 260.
    path += std::u16string(total - path.size() - 4, u'x') + u".exe";
    return path;
}

// A prefix comes off only for a drive path of at most 260 units with none of these: a DOS device
// name (COM0 and CONSOLE are not device names), a name ending in a dot or blank, "..", an empty
// name, or a trailing separator. A forward slash, a forbidden or control character, an unpaired
// surrogate or a 256-unit name also keep it. UNC and unprefixed paths stay as they are.
INSTANTIATE_TEST_SUITE_P(
    ExtendedLengthPath, PrefixStripping,
    ::testing::Values(
        PrefixCase{"drive_path", u"\\\\?\\C:\\Tools\\App.exe", true},
        PrefixCase{"lower_case_drive_and_unicode", u"\\\\?\\d:\\\u5de5\u5177\\\U0001F600.exe", true},
        PrefixCase{"root_only", u"\\\\?\\C:\\", true},
        PrefixCase{"exactly_260_units", long_path(260), true},
        PrefixCase{"longer_than_260", long_path(261), false},
        PrefixCase{"device_name_con_exe", u"\\\\?\\C:\\Tools\\con.exe", false},
        PrefixCase{"device_name_any_case", u"\\\\?\\C:\\Lpt9\\App.exe", false},
        PrefixCase{"device_stem_with_trailing_blank", u"\\\\?\\C:\\Tools\\AUX .txt", false},
        PrefixCase{"com0_is_not_a_device", u"\\\\?\\C:\\com0\\App.exe", true},
        PrefixCase{"console_is_not_a_device", u"\\\\?\\C:\\console.exe", true},
        PrefixCase{"name_ending_in_dot", u"\\\\?\\C:\\Tools.\\App.exe", false},
        PrefixCase{"name_ending_in_blank", u"\\\\?\\C:\\Tools \\App.exe", false},
        PrefixCase{"dot_dot", u"\\\\?\\C:\\Tools\\..\\App.exe", false},
        PrefixCase{"empty_name", u"\\\\?\\C:\\Tools\\\\App.exe", false},
        PrefixCase{"trailing_separator", u"\\\\?\\C:\\Tools\\", false},
        PrefixCase{"forward_slash_inside", u"\\\\?\\C:\\Tools/App.exe", false},
        PrefixCase{"forbidden_character", u"\\\\?\\C:\\Too<ls\\App.exe", false},
        PrefixCase{"control_character", u"\\\\?\\C:\\Too\tls\\App.exe", false},
        PrefixCase{"unpaired_surrogate", std::u16string(u"\\\\?\\C:\\a") + char16_t(0xD800) + u".exe", false},
        PrefixCase{"name_of_256_units", u"\\\\?\\C:\\" + std::u16string(256, u'a'), false},
        PrefixCase{"no_root_after_drive", u"\\\\?\\C:App.exe", false},
        PrefixCase{"unc_form", u"\\\\?\\UNC\\server\\share\\App.exe", false},
        PrefixCase{"no_prefix", u"C:\\Tools\\App.exe", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hub
