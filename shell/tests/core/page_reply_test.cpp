#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/main_thread.hpp"
#include "core/page_reply.hpp"

namespace {

using namespace hub::shell;

// A page's reply that records what it sent and the thread that released it.
class RecordingReply final : public PageReply {
public:
    RecordingReply(std::string& sent, std::thread::id& released_on) : sent_(sent), released_on_(released_on) {}
    ~RecordingReply() override { released_on_ = std::this_thread::get_id(); }
private:
    void send(const std::string& envelope) override { sent_ += envelope; }

    std::string& sent_;
    std::thread::id& released_on_;
};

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

TEST(PageReply, AnAnswerFromAnotherThreadIsSentAndReleasedOnTheMainThread) {
    mark_main_thread();
    std::string sent;
    std::thread::id released_on;
    HandOver hand_over;
    hub::Responder responder = page_responder(std::make_shared<RecordingReply>(sent, released_on),
                                              [&](std::function<void()> then) { hand_over.after_delivered(std::move(then)); });
    std::thread task([&] { responder.resolve(hub::json::Json(7)); });
    hand_over.run_and_drop();
    task.join();

    EXPECT_TRUE(responder.answered());
    EXPECT_EQ(sent, "[true,7]");
    EXPECT_EQ(released_on, std::this_thread::get_id()) << "the reply was released on the answering thread";
}

TEST(PageReply, AnAnswerOnTheMainThreadGoesOutAtOnce) {
    mark_main_thread();
    std::string sent;
    std::thread::id released_on;
    bool handed = false;
    hub::Responder responder =
        page_responder(std::make_shared<RecordingReply>(sent, released_on), [&](std::function<void()>) { handed = true; });
    responder.reject("no");
    EXPECT_EQ(sent, "[false,\"no\"]");
    EXPECT_FALSE(handed);
}

}  // namespace
