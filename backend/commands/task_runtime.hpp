#pragma once
// The runtime that runs the long commands off the calling thread.
//
// Every task gets a worker of its own for as long as it runs: a task that waits on a child
// process or on the network, possibly forever, never holds back another one. Idle workers
// are kept for a while and reused, so a burst of short tasks does not start a thread each.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace hub {

class TaskRuntime {
public:
    using Task = std::function<void()>;

    explicit TaskRuntime(std::chrono::milliseconds idle_timeout = std::chrono::seconds(30));
    // Waits for every running task to finish.
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    // Runs `task` on a worker thread, never on the caller's. The caller keeps no handle.
    void spawn(Task task);

    // The process-wide runtime, created on first use and never destroyed.
    static TaskRuntime& shared();

private:
    void worker_loop();

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable all_done_;
    std::deque<Task> queue_;
    std::size_t idle_workers_ = 0;
    std::size_t live_workers_ = 0;
    bool stopping_ = false;
    std::chrono::milliseconds idle_timeout_;
};

}  // namespace hub
