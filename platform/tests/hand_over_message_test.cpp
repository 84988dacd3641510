// The bytes a later launch hands to the running instance, both ways.
#include <gtest/gtest.h>

#include "platform/hand_over_message.hpp"

namespace hub {
namespace {

using platform::decode_hand_over;
using platform::encode_hand_over;
using platform::HandOver;

// Twelve bytes of directory, two arguments of 23 and 27 bytes, two bars and the closing NUL make
// the 65 bytes; the length is passed because a literal holding a NUL would otherwise end there.
TEST(HandOverMessage, EncodesDirectoryThenArgumentsWithClosingNul) {
    const HandOver launch{"/home/u/work", {"/opt/hub/mirecastle-hub", "mirecastle://install?pkg=uv"}};
    EXPECT_EQ(encode_hand_over(launch),
              std::string("/home/u/work|/opt/hub/mirecastle-hub|mirecastle://install?pkg=uv\0", 65));
    // With no directory and no arguments, the message is the closing NUL alone.
    EXPECT_EQ(encode_hand_over({"", {}}), std::string("\0", 1));
}

// One decoding case, named so that its failure reports which bytes were decoded.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string directory;
    std::vector<std::string> arguments;
};

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

// The first field before a bar is the directory and every later field is an argument, so the
// decoder cannot keep a bar inside an argument.
TEST_P(Decoding, SplitsAtEveryBar) {
    const auto got = decode_hand_over(GetParam().bytes);
    EXPECT_EQ(got.working_directory, GetParam().directory);
    EXPECT_EQ(got.arguments, GetParam().arguments);
}

// Each case name becomes the test's name, so names must differ and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    HandOverMessage, Decoding,
    ::testing::Values(
        DecodeCase{"round_trip", std::string("/w|/bin/hub|a b\0", 16), "/w", {"/bin/hub", "a b"}},
        DecodeCase{"bar_inside_an_argument_splits", std::string("/w|/bin/hub|x|y\0", 16), "/w", {"/bin/hub", "x", "y"}},
        DecodeCase{"empty_directory_and_empty_argument", std::string("|/bin/hub|\0", 11), "", {"/bin/hub", ""}},
        DecodeCase{"bytes_after_the_first_nul_ignored", std::string("/w|p\0|junk\0", 11), "/w", {"p"}},
        DecodeCase{"no_nul_reads_to_the_end", "/w|p", "/w", {"p"}},
        DecodeCase{"directory_only", std::string("/w\0", 3), "/w", {}},
        DecodeCase{"bad_utf8_becomes_replacement", std::string("/w\xFF|p\xC3\0", 7), "/w\xEF\xBF\xBD", {"p\xEF\xBF\xBD"}},
        DecodeCase{"valid_utf8_kept", "/\xE5\xB7\xA5|\xF0\x9F\x98\x80", "/\xE5\xB7\xA5", {"\xF0\x9F\x98\x80"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hub
