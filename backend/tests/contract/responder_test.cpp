/*
 * Checks that a Responder sends exactly one answer per call. The first resolve or reject wins, and
 * a responder dropped unanswered rejects the call. Moving a responder carries the call with it, so
 * only one holder can answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "contract/command_call.hpp"

namespace hub {
namespace {

// Every answer a sink received, in order.
struct Answers {
    std::vector<Answer> received;
    // The sink captures `this`, so the Answers object must outlive every Responder built from it.
    Responder::Sink sink() {
        return [this](Answer answer) { received.push_back(std::move(answer)); };
    }
};

TEST(Responder, ADroppedResponderRejectsTheCall) {
    Answers answers;
    { Responder responder(answers.sink()); }
    ASSERT_EQ(answers.received.size(), 1u);
    EXPECT_FALSE(answers.received[0].ok);
    EXPECT_EQ(answers.received[0].json_text, "\"the call was dropped without an answer\"");
}

TEST(Responder, OnlyTheFirstAnswerGoesOut) {
    Answers answers;
    {
        Responder responder(answers.sink());
        responder.resolve(json::Json(1));
        responder.reject("late");
        responder.resolve_json_text("2");
        EXPECT_TRUE(responder.answered());
    }
    ASSERT_EQ(answers.received.size(), 1u);
    EXPECT_TRUE(answers.received[0].ok);
    EXPECT_EQ(answers.received[0].json_text, "1");
}

TEST(Responder, MovingKeepsExactlyOneAnswerPerCall) {
    Answers first;
    Answers second;
    {
        Responder moved_from(first.sink());
        Responder moved_to(std::move(moved_from));
        // A moved-from responder reports itself answered, so the reject that follows is dropped.
        EXPECT_TRUE(moved_from.answered()) << "the moved-from responder still holds the call";
        moved_from.reject("from the old one");
        moved_to.resolve(json::Json("ok"));

        // Assigning over a responder that still holds a call rejects that call.
        Responder replaced(second.sink());
        // `replaced` still held second's call unanswered, and the assignment rejects it. first's
        // call, already resolved with "ok", sends nothing more when the scope ends.
        replaced = std::move(moved_to);
    }
    ASSERT_EQ(first.received.size(), 1u);
    EXPECT_EQ(first.received[0].json_text, "\"ok\"");
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_FALSE(second.received[0].ok);
}

}  // namespace
}  // namespace hub
