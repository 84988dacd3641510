/*
 * Checks that fitted_hand_over shrinks a launch until its encoding fits kMaxHandOverBytes. When
 * everything fits, it comes back unchanged. Otherwise only the program path and a
 * configured-scheme link are kept. The link is dropped too when it alone is too big. A working
 * directory that alone is too big becomes empty while the arguments stay.
 */
#include <gtest/gtest.h>

#include "plugins/single_instance_plugin.hpp"

namespace {

using hub::platform::HandOver;

TEST(SingleInstancePlugin, HandsOverWhatFitsAndKeepsTheLink) {
    const std::vector<std::string> schemes{"mirecastle"};
    const std::string link = "mirecastle://install?pkg=uv";
    const std::string big(120'000, 'x');  // nine of them are more than an instance takes
    const std::string huge_link = "mirecastle://install?pkg=" + std::string(hub::platform::kMaxHandOverBytes, 'y');
    const std::string deep = "/" + std::string(hub::platform::kMaxHandOverBytes, 'd');
    struct Case {
        const char* name;
        HandOver launch;
        HandOver handed;
    };
    // This gives the program path, three big arguments, the link at index 4, then six more big
    // arguments, so the link sits among the arguments that are cut.
    std::vector<std::string> big_with_link(9, big);
    big_with_link.insert(big_with_link.begin() + 3, link);
    big_with_link.insert(big_with_link.begin(), "/bin/hub");
    std::vector<std::string> big_only(9, big);
    big_only.insert(big_only.begin(), "/bin/hub");
    const Case cases[] = {
        {"all of it fits", {"/w", {"/bin/hub", "a", link}}, {"/w", {"/bin/hub", "a", link}}},
        {"too big: the link stays", {"/w", big_with_link}, {"/w", {"/bin/hub", link}}},
        {"too big without a link", {"/w", big_only}, {"/w", {"/bin/hub"}}},
        {"the link alone is too big", {"/w", {"/bin/hub", huge_link}}, {"/w", {"/bin/hub"}}},
        {"the working directory alone is too big", {deep, {"/bin/hub", link}}, {"", {"/bin/hub", link}}},
    };
    for (const auto& c : cases) {
        const HandOver handed = hub::shell::fitted_hand_over(c.launch, schemes);
        EXPECT_EQ(handed.working_directory, c.handed.working_directory) << c.name;
        EXPECT_EQ(handed.arguments, c.handed.arguments) << c.name;
        // Beyond the expected fields, every result must encode within the limit, including cases
        // where nothing was cut.
        EXPECT_LE(hub::platform::encode_hand_over(handed).size(), hub::platform::kMaxHandOverBytes) << c.name;
    }
}

}  // namespace
