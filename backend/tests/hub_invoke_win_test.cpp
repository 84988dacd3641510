// hub-invoke on Windows reads its arguments from the wide command line.
#include <gtest/gtest.h>

#include <string>

#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

TEST(WindowsHubInvoke, ChineseArgumentsArriveIntact) {
    test_support::ScratchDirectory profile;
    const auto u8 = profile.path().u8string();
    // USERPROFILE points at the scratch directory, so the saved configs land there and not in the
    // real profile.
    const std::map<std::string, std::string> env{{"USERPROFILE", std::string(u8.begin(), u8.end())}};
    auto run = test_support::run_hub_invoke({"save_config", R"({"name":"测试","env":{"K":"值"}})"}, env);
    ASSERT_EQ(run.output, "ok null\n");
    run = test_support::run_hub_invoke({"list_configs"}, env);
    // The listing must start with the saved entry, its Chinese name and value unchanged after the
    // round trip through the command line.
    EXPECT_EQ(run.output.rfind(R"(ok [{"name":"测试","env":{"K":"值"})", 0), 0u) << run.output;
}

}  // namespace
}  // namespace hub
