// The event hub's ordering without a window: a queue stands in for the main loop and each
// window records the batches it is handed, finishing them when the test says so.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/json_text.hpp"
#include "core/event_hub.hpp"
#include "core/main_thread.hpp"

namespace {

using hub::shell::EventHub;
using hub::json::Json;

// Stands in for the main loop: posted work waits in a queue, so a test decides when the loop
// turns.
class MainLoop {
public:
    hub::shell::RunOnMainThread poster() {
        return [this](std::function<void()> work) { queued_.push_back(std::move(work)); };
    }
    // Also runs work posted while it runs, because it loops until the queue is empty.
    void run_pending() {
        while (!queued_.empty()) {
            auto work = std::move(queued_.front());
            queued_.pop_front();
            work();
        }
    }

private:
    std::deque<std::function<void()>> queued_;
};

// One page: the batches handed to it, each finished only by `finish_next`.
class Page {
public:
    // Records each batch's text size, parses the text strictly and keeps its done until
    // finish_next, so the page stays busy for as long as the test wants.
    EventHub::BatchSender sender() {
        return [this](std::string batch_json, std::function<void()> done) {
            sizes_.push_back(batch_json.size());
            auto batch = hub::json::parse_strict(batch_json);
            // In this void lambda the assertion only returns from the lambda: the test fails, and
            // that batch's done is never kept.
            ASSERT_TRUE(batch.ok()) << batch_json;
            batches_.push_back(*batch);
            in_flight_.push_back(std::move(done));
        };
    }
    bool busy() const { return !in_flight_.empty(); }
    // Finishes the oldest batch first, as a page evaluating them in order would.
    void finish_next() {
        ASSERT_FALSE(in_flight_.empty());
        auto done = std::move(in_flight_.front());
        in_flight_.pop_front();
        done();
    }
    std::size_t batch_count() const { return batches_.size(); }
    // The size of each batch's text, in the order they were handed over.
    const std::vector<std::size_t>& batch_sizes() const { return sizes_; }
    // Every delivered record as "<callback>:<event>:<payload>", in delivery order.
    std::vector<std::string> records() const {
        std::vector<std::string> out;
        // A batch is an array of groups; a group has the callback id at 0, the event name at 1 and
        // its payloads at 3, giving one record per payload.
        for (const auto& batch : batches_) {
            for (const auto& group : batch) {
                for (const auto& payload : group[3]) {
                    out.push_back(group[0].dump() + ":" + group[1].get<std::string>() + ":" + payload.dump());
                }
            }
        }
        return out;
    }

private:
    std::vector<Json> batches_;
    std::vector<std::size_t> sizes_;
    std::deque<std::function<void()>> in_flight_;
};

class EventHubTest : public testing::Test {
protected:
    void SetUp() override { hub::shell::mark_main_thread(); }

    // Flags a failed listen and returns 0 so the test can go on.
    std::uint64_t listen(const std::string& label, const std::string& event, std::uint64_t callback) {
        auto id = hub->listen(label, event, callback);
        EXPECT_TRUE(id.ok());
        return id.ok() ? *id : 0;
    }
    void emit(const std::string& event, int payload) { ASSERT_TRUE(hub->emit(event, std::to_string(payload)).ok()); }

    MainLoop loop;
    std::shared_ptr<EventHub> hub = std::make_shared<EventHub>(loop.poster());
    Page main_page;
};

TEST_F(EventHubTest, AnAnswerWaitsUntilThePageHasTakenItsEvents) {
    hub->attach_window("main", main_page.sender());
    listen("main", "progress", 5);
    std::vector<std::string> order;

    // Emissions from another thread only post work; nothing reaches the page before the loop runs
    // it.
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i) emit("progress", i);
        hub->after_delivered([&] { order.push_back("answer"); });
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the main loop turns";

    loop.run_pending();
    EXPECT_EQ(main_page.records(), (std::vector<std::string>{"5:progress:1", "5:progress:2", "5:progress:3"}));
    EXPECT_TRUE(order.empty()) << "the answer overtook the batch still on its way";

    // Only finishing the batch, not merely handing it over, releases the answer.
    main_page.finish_next();
    EXPECT_EQ(order, std::vector<std::string>{"answer"});
}

TEST_F(EventHubTest, BatchesKeepTheOrderOfEmissionAcrossListeners) {
    hub->attach_window("main", main_page.sender());
    listen("main", "a", 1);
    listen("main", "b", 2);
    emit("a", 1);
    emit("b", 2);
    emit("a", 3);
    loop.run_pending();
    // While the first batch is on its way the next ones gather into one.
    emit("a", 4);
    loop.run_pending();
    emit("b", 5);
    emit("a", 6);
    loop.run_pending();
    // Events 4 to 6 wait behind the first batch, which holds 1 to 3 and is still out.
    EXPECT_EQ(main_page.batch_count(), 1u);
    main_page.finish_next();
    // Finishing it sends 4, 5 and 6 together.
    ASSERT_EQ(main_page.batch_count(), 2u);
    main_page.finish_next();
    EXPECT_FALSE(main_page.busy());

    EXPECT_EQ(main_page.records(), (std::vector<std::string>{"1:a:1", "2:b:2", "1:a:3", "1:a:4", "2:b:5", "1:a:6"}));
}

TEST_F(EventHubTest, ABatchHoldsAtMostItsShareAndALargerEventGoesAlone) {
    hub->attach_window("main", main_page.sender());
    listen("main", "a", 1);
    listen("main", "b", 2);
    emit("a", 0);
    loop.run_pending();  // on its way: everything below gathers meanwhile

    // With its quotes, each payload is a little over a quarter of kBatchBytes, so four never share
    // a batch.
    const std::string quarter = hub::json::quote(std::string(EventHub::kBatchBytes / 4, 'q'));
    // At twice the share this fits no batch, yet it still goes out, in a batch of its own.
    const std::string larger = hub::json::quote(std::string(EventHub::kBatchBytes * 2, 'L'));
    std::vector<std::string> expected{"1:a:0"};
    for (int i = 0; i < 6; ++i) {
        const std::string event = i % 2 == 0 ? "a" : "b";
        ASSERT_TRUE(hub->emit(event, quarter).ok());
        expected.push_back((i % 2 == 0 ? "1:a:" : "2:b:") + quarter);
    }
    ASSERT_TRUE(hub->emit("a", larger).ok());
    expected.push_back("1:a:" + larger);
    emit("b", 7);
    expected.push_back("2:b:7");
    bool answered = false;
    hub->after_delivered([&] { answered = true; });
    loop.run_pending();

    // One batch at a time: the answer must stay held until the last one is finished.
    while (main_page.busy()) {
        EXPECT_FALSE(answered) << "the answer overtook a batch";
        main_page.finish_next();
    }
    EXPECT_TRUE(answered);
    // The first event; three quarters twice (a fourth would pass the share); the larger
    // event alone; the last one.
    const auto& sizes = main_page.batch_sizes();
    ASSERT_EQ(sizes.size(), 5u);
    for (std::size_t i : {1u, 2u, 4u}) EXPECT_LE(sizes[i], EventHub::kBatchBytes) << "batch " << i;
    // Batch 3 carries the larger event whole, past the share.
    EXPECT_GT(sizes[3], EventHub::kBatchBytes * 2);
    EXPECT_EQ(main_page.records(), expected);
}

TEST_F(EventHubTest, ABarrierReleasesExactlyTheAnswersItHeld) {
    hub->attach_window("main", main_page.sender());
    listen("main", "e", 1);
    std::vector<std::string> answered;

    emit("e", 1);
    loop.run_pending();  // batch 1 on its way
    // Registered while batch 1 is out and before event 2, so batch 1 alone holds it.
    hub->after_delivered([&] { answered.push_back("after 1"); });
    emit("e", 2);
    // Registered after event 2, so it also waits for the batch that will carry event 2.
    hub->after_delivered([&] { answered.push_back("after 2"); });
    loop.run_pending();  // event 2 waits behind batch 1

    main_page.finish_next();  // batch 1 done, batch 2 goes out
    EXPECT_EQ(answered, std::vector<std::string>{"after 1"});
    main_page.finish_next();
    EXPECT_EQ(answered, (std::vector<std::string>{"after 1", "after 2"}));
}

TEST_F(EventHubTest, ABarrierWithNothingOnItsWayRunsOnTheNextTurn) {
    hub->attach_window("main", main_page.sender());
    bool answered = false;
    // Even with nothing out, the answer runs on a later turn of the loop, never inside
    // after_delivered.
    hub->after_delivered([&] { answered = true; });
    EXPECT_FALSE(answered);
    loop.run_pending();
    EXPECT_TRUE(answered);
    EXPECT_EQ(main_page.batch_count(), 0u);
}

TEST_F(EventHubTest, ANewPageStartsWithoutListenersAndReleasesWhatWaitedOnTheOldOne) {
    hub->attach_window("main", main_page.sender());
    listen("main", "e", 1);
    emit("e", 1);
    loop.run_pending();
    emit("e", 2);
    bool answered = false;
    hub->after_delivered([&] { answered = true; });
    loop.run_pending();
    ASSERT_FALSE(answered);

    // reset_window drops the window's listeners and at once releases the answers that waited on
    // the old page.
    hub->reset_window("main");
    EXPECT_TRUE(answered) << "an answer waited for a page that is gone";
    main_page.finish_next();  // the old page's evaluation ends
    emit("e", 3);
    loop.run_pending();
    // Event 3 found no listener after the reset, so the page got nothing new.
    EXPECT_EQ(main_page.records(), std::vector<std::string>{"1:e:1"}) << "events reached a listener of the old page";

    listen("main", "e", 9);
    emit("e", 4);
    loop.run_pending();
    // Callback 9, registered on the new page, receives event 4.
    EXPECT_EQ(main_page.records(), (std::vector<std::string>{"1:e:1", "9:e:4"}));
}

// A web view whose process died never finishes its evaluation: the new page in the same
// window gets its events all the same, and the old evaluation's end, should it still come,
// releases nothing of the new page's.
TEST_F(EventHubTest, APageLostWithItsBatchOnItsWayHoldsBackNothingOfTheNextPage) {
    hub->attach_window("main", main_page.sender());
    listen("main", "e", 1);
    emit("e", 1);
    loop.run_pending();
    ASSERT_TRUE(main_page.busy());

    // The reset leaves the old page's batch unfinished, yet the window still takes the new page's
    // batches.
    hub->reset_window("main");
    emit("e", 2);  // no page listens: dropped
    loop.run_pending();
    listen("main", "e", 9);
    emit("e", 3);
    bool answered = false;
    hub->after_delivered([&] { answered = true; });
    loop.run_pending();
    EXPECT_EQ(main_page.records(), (std::vector<std::string>{"1:e:1", "9:e:3"}));

    main_page.finish_next();  // the lost page's evaluation, late
    EXPECT_FALSE(answered) << "the old page's end released an answer waiting on the new page";
    emit("e", 4);
    loop.run_pending();
    // The old page's end must not free the window: the new page's batch with 9:e:3 is still out,
    // so event 4 waits.
    EXPECT_EQ(main_page.batch_count(), 2u) << "a batch went out while the new page's was still on its way";
    main_page.finish_next();
    // Finishing the new page's batch releases the answer and sends event 4.
    EXPECT_TRUE(answered);
    ASSERT_EQ(main_page.batch_count(), 3u);
    main_page.finish_next();
    EXPECT_EQ(main_page.records(), (std::vector<std::string>{"1:e:1", "9:e:3", "9:e:4"}));
}

TEST_F(EventHubTest, EmitToReachesOnlyTheTargetWindowAndABarrierWaitsForEveryWindow) {
    Page other_page;
    hub->attach_window("main", main_page.sender());
    hub->attach_window("other", other_page.sender());
    listen("main", "e", 1);
    listen("other", "e", 2);
    // emit_to queues "only" for window other alone; the plain emit reaches each window listening
    // for e.
    ASSERT_TRUE(hub->emit_to("other", "e", "\"only\"").ok());
    emit("e", 7);
    bool answered = false;
    hub->after_delivered([&] { answered = true; });
    loop.run_pending();

    EXPECT_EQ(main_page.records(), std::vector<std::string>{"1:e:7"});
    EXPECT_EQ(other_page.records(), (std::vector<std::string>{"2:e:\"only\"", "2:e:7"}));
    main_page.finish_next();
    // One finished window is not enough: the barrier waits for every window's batch.
    EXPECT_FALSE(answered);
    other_page.finish_next();
    EXPECT_TRUE(answered);
}

TEST_F(EventHubTest, RefusesEventNamesOutsideTheAllowedCharacters) {
    hub->attach_window("main", main_page.sender());
    // A space or a dot in an event name is refused, and listening in a window that was never
    // attached fails.
    EXPECT_FALSE(hub->emit("a b", "1").ok());
    EXPECT_FALSE(hub->listen("main", "a.b", 1).ok());
    EXPECT_FALSE(hub->listen("nowhere", "e", 1).ok());
}

}  // namespace
