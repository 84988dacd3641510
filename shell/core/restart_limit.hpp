#pragma once
// How often a page may lose the process that runs it and be loaded again. A process that
// ends again and again (a page that crashes it at every start, memory that never suffices)
// would otherwise have the page loaded forever: the third loss within a minute is one too
// many, and the program ends with a fatal error that says so.

#include <chrono>
#include <cstddef>
#include <deque>

namespace hub::shell {

class RestartLimit final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLosses = 3;
    static constexpr Clock::duration kWithin = std::chrono::minutes(1);

    // Records a loss at `now` (never earlier than the last one recorded). True while the page
    // may be loaded again; false once this is the kLosses-th loss within kWithin.
    bool may_restart(Clock::time_point now);

private:
    std::deque<Clock::time_point> losses_;  // those within kWithin of the latest
};

}  // namespace hub::shell
