#include "commands/task_runtime.hpp"

#include <thread>
#include <utility>

namespace hub {

TaskRuntime::TaskRuntime(std::chrono::milliseconds idle_timeout) : idle_timeout_(idle_timeout) {}

TaskRuntime::~TaskRuntime() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    work_ready_.notify_all();
    all_done_.wait(lock, [this] { return live_workers_ == 0; });
}

TaskRuntime& TaskRuntime::shared() {
    // Deliberately leaked: its workers may still run while static destructors do.
    static auto* runtime = new TaskRuntime();
    return *runtime;
}

void TaskRuntime::spawn(Task task) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    // Start a worker unless an idle one will take this task.
    if (idle_workers_ >= queue_.size()) {
        work_ready_.notify_one();
        return;
    }
    ++live_workers_;
    lock.unlock();
    // Detached, but owned by this runtime: it counts its workers, and its destructor waits
    // until the last one has left. The shared runtime is never destroyed, so its workers
    // run until their tasks end or the process does.
    std::thread([this] { worker_loop(); }).detach();
}

void TaskRuntime::worker_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (stopping_) break;
            ++idle_workers_;
            const bool woke = work_ready_.wait_for(lock, idle_timeout_, [this] { return !queue_.empty() || stopping_; });
            --idle_workers_;
            if (!woke) break;  // idle too long
            continue;
        }
        Task task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        task = nullptr;  // release what the task holds before taking the lock again
        lock.lock();
    }
    if (--live_workers_ == 0) all_done_.notify_all();
}

}  // namespace hub
