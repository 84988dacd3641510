#pragma once
// Keeps one instance of the application per user. The first launch holds a per-user name
// made from the application identifier and listens on it; a later launch finds it, hands
// over its working directory and arguments (see hand_over_message.hpp) and is told to exit.
//
// A later launch never waits without end: it looks for the instance for at most 5 s and
// then waits at most kHandOverAnswerWait for its answer.
//
// Windows: a named mutex and a hidden guard window that receives the hand-over as a
// copy-data message. POSIX: a lock file and a Unix socket in a directory only the user can
// enter, each connection checked to come from the same user. Every launch of the user looks
// for that directory in the same places whatever its environment: /run/user/<uid>, then the
// state directory of the user's home (guard_place_posix.hpp).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hand_over_message.hpp"

namespace hub::platform {

// How long a later launch looks for the running instance (it may not listen yet, or may be
// ending), and how long it pauses between two looks.
inline constexpr std::chrono::seconds kInstanceSearchWait{5};
inline constexpr std::chrono::milliseconds kInstanceSearchPause{25};

// How long a later launch waits for the running instance to take its hand-over.
inline constexpr std::chrono::seconds kHandOverAnswerWait{10};

// Called once, from any thread, when the receiver is done with a hand-over: the next one
// is not handed to it before. Systems whose later launches wait in their send until the
// receiver returns (Windows) hand over the next one regardless.
using HandOverTaken = std::function<void()>;

// Receives a later launch's hand-over, on the main thread.
using HandOverReceiver = std::function<void(HandOver launch, HandOverTaken taken)>;

// Runs a task on the main thread between the main loop's other work; callable from any
// thread. Systems whose guard already receives on the main thread call the receiver
// directly and never use it.
using MainThreadPoster = std::function<void(std::function<void()>)>;

class SingleInstanceGuard {
public:
    enum class Outcome {
        first,        // this process holds the name: it is the instance
        handed_over,  // another instance runs and has taken this launch: exit with 0
        unanswered,   // another instance runs but did not take this launch within
                      // kHandOverAnswerWait: it was not handed over; exit without a window.
                      // On POSIX a message sent whole stays in the instance's socket and
                      // reaches the instance if it comes round; Windows withdraws it.
        turned_away,  // another instance holds the name but did not take this launch (it
                      // refused it, or could not be reached): exit without a window
        unguarded,    // no guard could be made (see `why`): run on without one, unable to
                      // receive later launches
    };
    struct Acquired;

    // `identifier` is the application identifier, the root of every name the guard makes.
    // `launch` is what a later launch hands over (see this_launch()).
    static Acquired acquire(std::string_view identifier, const HandOver& launch);

    SingleInstanceGuard(SingleInstanceGuard&&) noexcept;
    SingleInstanceGuard& operator=(SingleInstanceGuard&&) noexcept;
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;
    // Releases the name: a launch after this starts as the first instance.
    ~SingleInstanceGuard();

    // Once, on the main thread: from now on every later launch's hand-over reaches
    // `receiver` on the main thread, until the guard is destroyed.
    void receive(HandOverReceiver receiver, MainThreadPoster post);

private:
    struct State;
    explicit SingleInstanceGuard(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

struct SingleInstanceGuard::Acquired {
    Outcome outcome = Outcome::unguarded;
    std::unique_ptr<SingleInstanceGuard> guard;  // set exactly when the outcome is `first`
    // When unguarded: what kept the guard from being made, for the launch to tell. Empty
    // where the system's rule is to go on quietly (Windows: the name is held but no guard
    // window appears).
    std::string why;
};

// This launch as a later launch hands it over: the current directory (empty when it cannot
// be read or is not valid UTF-8) and `arguments`, program path first.
HandOver this_launch(std::vector<std::string> arguments);

}  // namespace hub::platform
