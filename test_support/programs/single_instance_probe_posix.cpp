// Test program: takes the single-instance guard the way the application does.
//
//   single-instance-probe IDENTIFIER serve|stall|once [ARGUMENT...]
//
// Prints the outcome ("first", "handed_over", "unanswered", "turned_away" or "unguarded",
// the last followed by a tab and why when the guard says why). A first
// instance started with "serve" then prints every hand-over it receives, one line each, the
// fields separated by tabs: "handover", the working directory, the arguments. It runs until
// it is ended; with "once" it exits at once. With "stall" its main loop runs nothing until
// it gets SIGUSR1; then it prints "waiting N", the number of tasks that were handed to the
// loop meanwhile, and serves.
#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/single_instance.hpp"
#include "probe_report.hpp"

namespace {

// The probe's main loop: tasks posted from any thread, run here in order.
class TaskQueue {
public:
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }
    [[noreturn]] void run() {
        for (;;) {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !tasks_.empty(); });
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    using hub::platform::SingleInstanceGuard;
    const std::string mode = argv[2];
    // Blocked before any thread starts, so that only sigwait below takes it.
    sigset_t go;
    sigemptyset(&go);
    sigaddset(&go, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &go, nullptr);
    std::vector<std::string> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 3, argv + argc);
    auto acquired = SingleInstanceGuard::acquire(argv[1], hub::platform::this_launch(arguments));
    std::printf("%s\n", hub::test_support::outcome_line(acquired).c_str());
    std::fflush(stdout);
    if (!acquired.guard || mode == "once") return 0;

    TaskQueue queue;
    acquired.guard->receive(
        [](hub::platform::HandOver launch, hub::platform::HandOverTaken taken) {
            std::printf("%s\n", hub::test_support::hand_over_line(launch).c_str());
            std::fflush(stdout);
            taken();
        },
        [&queue](std::function<void()> task) { queue.post(std::move(task)); });
    if (mode == "stall") {
        int signal = 0;
        sigwait(&go, &signal);
        std::printf("waiting %zu\n", queue.size());
        std::fflush(stdout);
    }
    queue.run();
}
