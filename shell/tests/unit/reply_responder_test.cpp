#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/invoke_router.hpp"
#include "host/main_thread.hpp"

namespace {

using namespace hub::shell;

// Records the thread that releases the last reference to a script context.
void note_release(gpointer thread, GObject*) { *static_cast<std::thread::id*>(thread) = std::this_thread::get_id(); }

// Stands in for the event hub: hands the answer's callback to the main thread, and returns
// to the answering thread only after the main thread has run it and dropped it. That is the
// order in which the answering thread is last to let go of anything it kept.
class HandOver {
public:
    void after_delivered(std::function<void()> then) {
        std::unique_lock lock(mutex_);
        handed_ = std::move(then);
        changed_.notify_all();
        changed_.wait(lock, [&] { return done_; });
    }

    // On the main thread.
    void run_and_drop() {
        std::function<void()> then;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return static_cast<bool>(handed_); });
            then = std::move(handed_);
            handed_ = nullptr;
        }
        then();
        then = nullptr;
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> handed_;
    bool done_ = false;
};

TEST(ReplyResponder, AnAnswerFromAnotherThreadReleasesTheContextOnTheMainThread) {
    mark_main_thread();
    std::thread::id released_on;
    JSCContext* context = jsc_context_new();
    g_object_weak_ref(G_OBJECT(context), note_release, &released_on);
    auto slot = std::make_shared<PendingReply>(PendingReply{nullptr, adopt_object(context)});

    HandOver hand_over;
    hub::Responder responder =
        reply_responder(std::move(slot), [&](std::function<void()> then) { hand_over.after_delivered(std::move(then)); });
    std::thread task([&] { responder.resolve(hub::json::Json(7)); });
    hand_over.run_and_drop();
    task.join();

    EXPECT_TRUE(responder.answered());
    EXPECT_EQ(released_on, std::this_thread::get_id()) << "the context was released on the answering thread";
}

TEST(ReplyResponder, AnAnswerOnTheMainThreadNeedsNoHandOver) {
    mark_main_thread();
    bool handed = false;
    hub::Responder responder = reply_responder(std::make_shared<PendingReply>(),
                                               [&](std::function<void()>) { handed = true; });
    responder.reject("no");
    EXPECT_TRUE(responder.answered());
    EXPECT_FALSE(handed);
}

}  // namespace
