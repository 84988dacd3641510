// The command runner and check_installed, with real children of /bin/sh and a fake `uv`
// (fixtures/installer/bin) first on hub-invoke's PATH.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/install/command_runner.hpp"
#include "engine/install/tool_detection.hpp"
#include "support/call_harness.hpp"
#include "support/hub_invoke_run.hpp"

namespace hub {
namespace {

struct CaptureCase {
    const char* line;
    bool ok;
    std::string result;  // the output, or the error text
};

TEST(RunCapture, GivesStandardOutputExactlyOrOneErrorText) {
    const CaptureCase cases[] = {
        {"printf 'v 1.0\\n'", true, "v 1.0\n"},
        {"printf 'a\\r\\nb\\n  '", true, "a\r\nb\n  "},
        {"echo partial; exit 7", true, "partial\n"},
        {"echo only-errors >&2", true, ""},
        // The shell complains on standard error; the output is just empty.
        {"no-such-program-for-hub-tests --version", true, ""},
        {"printf 'ok\\n\\377\\n'", false, "read: stream did not contain valid UTF-8"},
        {"printf '\\303'", false, "read: stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        const auto result = run_capture(c.line);
        ASSERT_EQ(result.ok(), c.ok) << c.line;
        EXPECT_EQ(c.ok ? *result : result.error(), c.result) << c.line;
    }
}

TEST(RunCapture, FloodOnStandardErrorDoesNotStall) {
    const auto result = run_capture("head -c 8388608 /dev/zero >&2; echo small; head -c 8388608 /dev/zero >&2");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "small\n");
}

TEST(RunCapture, OutputThatNeverEndsMeetsTheTimeLimit) {
    const auto result = run_capture_within("echo started; sleep 30", std::chrono::seconds(1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "read: timed out after 1 s");
}

TEST(RunCapture, ChildThatOutlivesItsOutputIsNotWaitedPastTheLimit) {
    const auto result = run_capture_within("echo done; exec >&-; sleep 30", std::chrono::seconds(1));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "done\n");
}

TEST(CheckInstalled, OnlyCatalogueToolsWithADetectionCommandRunOne) {
    EXPECT_EQ(detection_command_of("uv"), "uv --version");
    // git-config applies its settings every time: Git on the machine must not mark it installed.
    for (const char* id : {"chrome", "git-config", "nope", "UV", " uv", "uv "}) {
        EXPECT_EQ(detection_command_of(id), std::nullopt) << id;
        const auto outcome = test_support::call_command("check_installed", {{"tool", id}});
        ASSERT_TRUE(outcome.answer);
        EXPECT_TRUE(outcome.answer->ok);
        EXPECT_EQ(outcome.answer->json_text, "null") << id;
    }
}

// Through the built hub-invoke, whose PATH finds the fake uv first; HUB_FAKE_UV picks its
// output. Without it on PATH, a missing program answers null.
TEST(CheckInstalled, AnswersTheTrimmedOutputOrNull) {
    const std::string fake_path = std::string(HUB_TEST_FIXTURES_DIR) + "/installer/bin:" + std::getenv("PATH");
    const std::pair<std::string, std::string> cases[] = {
        {"version", R"x(ok "uv 0.5.1 (fake)")x"},
        {"two-lines", R"x(ok "uv 0.5.1\nbuilt for tests")x"},
        {"blanks", "ok null"},
        {"invalid", "ok null"},
    };
    for (const auto& [mode, answer] : cases) {
        const auto run = test_support::run_hub_invoke({"check_installed", R"({"tool":"uv"})"},
                                                      {{"PATH", fake_path}, {"HUB_FAKE_UV", mode}});
        EXPECT_EQ(run.exit_code, 0) << mode;
        EXPECT_EQ(run.output, answer + "\n") << mode;
    }
    const auto missing = test_support::run_hub_invoke({"check_installed", R"({"tool":"uv"})"}, {{"PATH", "/nonexistent"}});
    EXPECT_EQ(missing.output, "ok null\n");
}

}  // namespace
}  // namespace hub
