#pragma once
// What the single-instance probes print, the same on every system.

#include <string>

#include "platform/single_instance.hpp"

namespace hub::test_support {

inline const char* outcome_name(platform::SingleInstanceGuard::Outcome outcome) {
    using Outcome = platform::SingleInstanceGuard::Outcome;
    switch (outcome) {
    case Outcome::first: return "first";
    case Outcome::handed_over: return "handed_over";
    case Outcome::unanswered: return "unanswered";
    case Outcome::turned_away: return "turned_away";
    case Outcome::unguarded: break;
    }
    return "unguarded";
}

// The outcome's name, and for a launch left unguarded a tab and why, when there is a why.
inline std::string outcome_line(const platform::SingleInstanceGuard::Acquired& acquired) {
    std::string line = outcome_name(acquired.outcome);
    if (!acquired.why.empty()) line += "\t" + acquired.why;
    return line;
}

// "handover", the working directory and the arguments, separated by tabs.
inline std::string hand_over_line(const platform::HandOver& launch) {
    std::string line = "handover\t" + launch.working_directory;
    for (const auto& argument : launch.arguments) line += "\t" + argument;
    return line;
}

}  // namespace hub::test_support
