#pragma once
// The hand-over over a Unix socket. A later launch writes one frame, the marker and the
// text's length (32-bit little-endian each) followed by the text, and waits for one byte:
// 1 when the instance has taken the frame, 2 when it refused it.

#include <sys/un.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/single_instance.hpp"
#include "unique_fd.hpp"

namespace hub::platform {

std::string hand_over_frame(std::uint32_t marker, std::string_view text);

enum class Delivery {
    taken,        // the instance answered that it has the frame
    unanswered,   // the whole frame went, but no answer came in time: the instance has it
    refused,      // the instance answered that it will not take it
    stalled,      // the instance did not read the whole frame in time
    not_reached,  // nobody listens, or the instance cannot take another connection now
    dropped,      // the connection ended before an answer: the instance may be ending
};

// Connects to the socket at `address`, refusing another user's, writes `frame` and waits
// for the answer; writing and waiting together take at most `answer_wait`.
Delivery deliver_hand_over(const sockaddr_un& address, std::string_view frame, std::chrono::milliseconds answer_wait);

// The running instance's side: a thread that accepts the later launches' connections on
// `listener` (non-blocking), reads their frames, each within its own deadline, and hands
// them to the receiver on the main thread one at a time: the next goes once the receiver
// has called `taken` for the one before. It holds at most a fixed number of connections;
// the others wait in the socket's backlog.
class HandOverServer {
public:
    HandOverServer(int listener, HandOverReceiver receiver, MainThreadPoster post);
    ~HandOverServer();  // stops the thread and drops every connection not yet answered
    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

private:
    struct Connection;
    struct Wake;
    void serve();
    bool accept_connections();  // false when the system refused one (no descriptors left)
    void hand_next_over();

    int listener_;
    HandOverReceiver receiver_;
    MainThreadPoster post_;
    std::shared_ptr<Wake> wake_;  // shared with the `taken` callbacks, which may outlive the server
    std::vector<Connection> connections_;
    bool with_main_thread_ = false;
    std::thread thread_;
};

}  // namespace hub::platform
