// The one UTF-8 layer: replacement of invalid input, and the UTF-16 form of system texts.
#include <gtest/gtest.h>

#include "text/utf8.hpp"

namespace hub {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, ReplacesEachMaximalInvalidSequenceOnce) {
    // A truncated three-byte sequence is one replacement; the byte that broke it is read again.
    EXPECT_EQ(utf8::with_replacement("\xE5\xB7" "A"), fffd + "A");
    // Surrogates and overlong forms: every byte on its own.
    EXPECT_EQ(utf8::with_replacement("\xED\xA0\x80"), fffd + fffd + fffd);
    EXPECT_EQ(utf8::with_replacement("\xC0\xAF"), fffd + fffd);
    EXPECT_EQ(utf8::with_replacement("\xF4\x90\x80\x80"), fffd + fffd + fffd + fffd);
    // The same rule when decoding to code points.
    EXPECT_EQ(utf8::to_code_points("a\xE4\xB8" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(utf8::from_code_points(U"a\U0001F600"), "a\xF0\x9F\x98\x80");
}

TEST(Utf8, UnpairedSurrogatesSurviveTheWayThroughUtf8) {
    const std::u16string units{u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00};
    const std::string bytes = utf8::from_utf16(units);
    EXPECT_EQ(bytes, "a\xED\xA0\x80" "b\xED\xB0\x80\xF0\x9F\x98\x80");
    EXPECT_FALSE(utf8::is_valid(bytes)) << "a text with an unpaired surrogate is not valid Unicode";
    EXPECT_EQ(utf8::to_utf16(bytes), units);
    // Other invalid input is replaced, one unit per maximal subpart.
    EXPECT_EQ(utf8::to_utf16("x\xE4\xB8" "y\xFF"), (std::u16string{u'x', 0xFFFD, u'y', 0xFFFD}));
}

}  // namespace
}  // namespace hub
