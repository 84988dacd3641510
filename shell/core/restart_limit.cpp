/*
 * Keeps one minute's losses and refuses once three fall within it.
 */
#include "core/restart_limit.hpp"

namespace hub::shell {

bool RestartLimit::may_restart(Clock::time_point now) {
    while (!losses_.empty() && now - losses_.front() >= kWithin) losses_.pop_front();
    losses_.push_back(now);
    return losses_.size() < kLosses;
}

}  // namespace hub::shell
