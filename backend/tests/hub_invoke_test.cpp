// End-to-end checks of the built hub-invoke program.
#include <gtest/gtest.h>

#include "engine/catalogue/catalogue.hpp"
#include "support/hub_invoke_run.hpp"

namespace hub {
namespace {

using test_support::run_hub_invoke;

TEST(HubInvoke, ListToolsPrintsOkAndTheExactCatalogueText) {
    const auto run = run_hub_invoke({"list_tools"});
    EXPECT_EQ(run.exit_code, 0);
    // Success prints "ok ", the exact catalogue text and a newline, with exit code 0.
    EXPECT_EQ(run.output, "ok " + tools_json_text(tool_catalogue()) + "\n");
}

TEST(HubInvoke, RejectionsUnknownCommandsAndUsage) {
    // Exit code 1 means the command ran and refused; `rfind` at position 0 checks that the output
    // starts with the refusal.
    auto run = run_hub_invoke({"read_guide", R"({"tool":42})"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output.rfind("err \"invalid argument `tool` of command `read_guide`", 0), 0u) << run.output;

    run = run_hub_invoke({"read_guide", "--raw", R"({"tool":"pi"})"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("raw bytes"), std::string::npos) << run.output;

    run = run_hub_invoke({"List_tools"});
    // An unknown name gives exit code 2 and "unhandled <name>".
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.output, "unhandled List_tools\n");

    // A payload that does not parse, or no arguments at all, gives exit code 64.
    EXPECT_EQ(run_hub_invoke({"list_tools", "{"}).exit_code, 64);
    EXPECT_EQ(run_hub_invoke({}).exit_code, 64);
}

}  // namespace
}  // namespace hub
