/*
 * Checks how named commands are routed through `call_command`, `call_command_raw` and
 * `dispatch_command`. Each call reports whether it was handled, how many answers it got, and any
 * events. Unknown names get no answer, and `list_tools` ignores its payload. Commands with
 * arguments read them in order and refuse on the first bad one, with the argument and the command
 * named in backticks. Asynchronous commands answer from a thread other than the caller's, and
 * `TaskRuntime` tasks run side by side off the caller's thread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "commands/dispatch.hpp"
#include "commands/task_runtime.hpp"
#include "engine/catalogue/catalogue.hpp"
#include "support/call_harness.hpp"

namespace hub {
namespace {

using ::testing::HasSubstr;
using test_support::call_command;
using test_support::call_command_raw;

TEST(Dispatch, UnknownNamesAreNotHandledAndNotAnswered) {
    // Each name differs from a real command only by case, a trailing blank, truncation, emptiness
    // or a typo, so the match must be exact; an unhandled call gets no answer at all.
    for (const char* name : {"List_tools", "list_tools ", "list", "LIST_TOOLS", "", "list_toolz", "plugin:event|listen"}) {
        const auto outcome = call_command(name, json::Json::object());
        EXPECT_FALSE(outcome.handled) << name;
        EXPECT_EQ(outcome.answers, 0) << name;
    }
}

TEST(Dispatch, ListToolsAnswersTheCatalogueTextWhateverThePayload) {
    // An array and null are taken here just like objects, all giving the same catalogue text, and
    // the raw call below is accepted too, unlike every command that takes arguments.
    for (const char* payload : {"{}", "[]", "null", R"({"x":1})"}) {
        const auto outcome = call_command("list_tools", json::Json::parse(payload));
        ASSERT_TRUE(outcome.handled);
        ASSERT_TRUE(outcome.answer);
        EXPECT_TRUE(outcome.answer->ok);
        EXPECT_EQ(outcome.answer->json_text, tools_json_text(tool_catalogue()));
        EXPECT_EQ(outcome.answers, 1);
    }
    const auto raw = call_command_raw("list_tools", "anything");
    EXPECT_TRUE(raw.answer && raw.answer->ok);
}

// Every command with arguments refuses its first argument for an array payload or raw bytes,
// synchronous and asynchronous alike.
TEST(Dispatch, FirstArgumentIsRefusedForArraysAndRawBytes) {
    const std::pair<const char*, const char*> commands[] = {
        {"check_installed", "tool"},    {"install_tool", "id"},         {"test_claude", "baseUrl"},
        {"write_config", "target"},     {"read_current_config", "target"}, {"list_backups", "target"},
        {"restore_backup", "target"},   {"save_config", "name"},        {"delete_config", "name"},
        {"read_guide", "tool"},         {"install_log_path", "tool"},   {"read_install_log", "tool"},
        {"delete_install_log", "tool"},
    };
    for (const auto& [name, first_key] : commands) {
        for (const bool raw : {false, true}) {
            // The raw bytes would parse to a valid object, so the refusal comes from the raw form
            // itself and not from what it holds.
            const auto outcome = raw ? call_command_raw(name, R"({"tool":"pi"})") : call_command(name, json::Json::array());
            ASSERT_TRUE(outcome.handled) << name;
            ASSERT_TRUE(outcome.answer) << name;
            EXPECT_FALSE(outcome.answer->ok) << name;
            // The refusal names the first argument and the command, each wrapped in backticks.
            EXPECT_THAT(outcome.answer->json_text, HasSubstr(std::string("`") + first_key + "`")) << name;
            EXPECT_THAT(outcome.answer->json_text, HasSubstr(std::string("`") + name + "`"));
            EXPECT_EQ(outcome.answers, 1) << name;
        }
    }
}

TEST(Dispatch, ArgumentsAreReadInOrderAndTheFirstRefusalWins) {
    // target is fine, env is fine, keepRecent is refused: nothing else is looked at.
    auto outcome = call_command("write_config", json::Json::parse(R"({"target":"x","env":{},"keepRecent":-1})"));
    ASSERT_TRUE(outcome.answer);
    EXPECT_THAT(outcome.answer->json_text, HasSubstr("`keepRecent`"));
    // env is refused before keepRecent is read.
    outcome = call_command("write_config", json::Json::parse(R"({"target":"x","env":{"A":1},"keepRecent":-1})"));
    EXPECT_THAT(outcome.answer->json_text, HasSubstr("`env`"));
    // The empty object is refused for target, the first argument.
    outcome = call_command("write_config", json::Json::object());
    EXPECT_THAT(outcome.answer->json_text, HasSubstr("`target`"));
    // An async command's env of the wrong shape is refused by its task, with no event.
    outcome = call_command("install_tool", json::Json::parse(R"({"id":"uv","env":{"A":1}})"));
    ASSERT_TRUE(outcome.answer);
    EXPECT_THAT(outcome.answer->json_text, HasSubstr("`env`"));
    EXPECT_TRUE(outcome.events.empty());
}

TEST(Dispatch, AsynchronousCommandsAnswerFromAnotherThread) {
    std::promise<std::thread::id> answered_on;
    CommandCall call{"check_installed", json::Json::parse(R"({"tool":"no-such-tool"})"),
                     Responder([&](Answer) { answered_on.set_value(std::this_thread::get_id()); }), nullptr};
    // The return value only reports that the name was handled; the answer comes later, so the test
    // waits on the promise for up to 30 seconds.
    ASSERT_TRUE(dispatch_command(std::move(call)));
    auto future = answered_on.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The thread that answered must not be the test's own thread.
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(TaskRuntimeTest, ABlockedTaskDoesNotHoldBackAnother) {
    TaskRuntime runtime;
    std::promise<void> release_first;
    auto first_released = release_first.get_future().share();
    std::promise<void> second_done;

    // This task blocks until the end of the test; if tasks ran one after another, `second_done`
    // would never be set and the wait below would time out.
    runtime.spawn([first_released] { first_released.wait(); });
    runtime.spawn([&] { second_done.set_value(); });
    EXPECT_EQ(second_done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // Releasing the first task last lets it return, so the runtime can finish.
    release_first.set_value();
}

TEST(TaskRuntimeTest, ManyTasksRunAtOnceAndNeverOnTheCaller) {
    constexpr int kTasks = 32;
    std::atomic<int> arrived{0};
    std::atomic<int> saw_everyone{0};
    std::atomic<bool> on_caller{false};
    std::promise<void> all_arrived;
    auto everyone_here = all_arrived.get_future().share();
    const auto caller = std::this_thread::get_id();
    {
    TaskRuntime runtime;  // its destructor waits for the tasks
    for (int i = 0; i < kTasks; ++i) {
        runtime.spawn([&, everyone_here] {
            if (std::this_thread::get_id() == caller) on_caller = true;
            // Because the increment is atomic, exactly one task sees 32 and sets the promise.
            if (++arrived == kTasks) all_arrived.set_value();
            // Only tasks that run at the same time can all get past this point.
            if (everyone_here.wait_for(std::chrono::seconds(30)) == std::future_status::ready) ++saw_everyone;
        });
    }
    }
    // All 32 tasks see the future ready only if all 32 ran at the same time.
    EXPECT_EQ(saw_everyone, kTasks);
    EXPECT_FALSE(on_caller);
}

}  // namespace
}  // namespace hub
