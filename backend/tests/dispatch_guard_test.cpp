// A command body that throws still answers its call, once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_bodies.hpp"
#include "contract/command_call.hpp"

namespace hub {
namespace {

// A body that throws, as a command body might on a fault of its own.
CommandOutcome throwing_body(const CommandCall&) { throw std::runtime_error("boom"); }
CommandOutcome throwing_something_else(const CommandCall&) { throw 42; }

TEST(DispatchGuard, AnExceptionInACommandBodyRejectsTheCallOnce) {
    const struct {
        CommandBody body;
        const char* expected;
    } cases[] = {
        {throwing_body, "\"internal error in read_guide: boom\""},
        {throwing_something_else, "\"internal error in read_guide\""},
    };
    for (const auto& c : cases) {
        std::vector<Answer> received;
        {
            Responder responder([&](Answer answer) { received.push_back(std::move(answer)); });
            CommandCall call{"read_guide", json::Json::object(), std::move(responder), nullptr};
            answer_with_body("read_guide", c.body, call);
        }
        ASSERT_EQ(received.size(), 1u) << c.expected;
        EXPECT_FALSE(received[0].ok);
        EXPECT_EQ(received[0].json_text, c.expected);
    }
}

}  // namespace
}  // namespace hub
