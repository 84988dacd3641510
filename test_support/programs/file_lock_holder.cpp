// Test program: another process that holds the update lock of a file.
//
//   file-lock-holder FILE    takes FILE's lock, prints "held", and keeps it until it is ended
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file_lock.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    const auto taken = hub::platform::FileLock::take(hub::platform::lock_file_path(argv[1]), std::chrono::seconds(10));
    if (!taken) {
        std::puts("not held");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
