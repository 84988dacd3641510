// Test program for Windows: takes the single-instance guard the way the application does,
// with a window message loop as the application's main loop.
//
//   single-instance-probe IDENTIFIER serve|once [ARGUMENT...]
//
// Prints the outcome ("first", "handed_over", "unanswered", "turned_away" or "unguarded",
// the last followed by a tab and why when the guard says why). A first instance started
// with "serve" then prints every hand-over it receives, one line each, the fields
// separated by tabs: "handover", the working directory, the arguments. It exits after a
// hand-over whose last argument is "--quit", or after a minute, so that a failed test
// leaves nothing running; with "once" it exits at once.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/program_entry.hpp"
#include "platform/single_instance.hpp"
#include "probe_report.hpp"

int main(int argc, char** argv) {
    hub::platform::use_binary_standard_streams();
    const std::vector<std::string> args = hub::platform::program_arguments(argc, argv);
    if (args.size() < 3) return 2;
    using hub::platform::SingleInstanceGuard;
    std::vector<std::string> arguments{args[0]};
    arguments.insert(arguments.end(), args.begin() + 3, args.end());
    auto acquired = SingleInstanceGuard::acquire(args[1], hub::platform::this_launch(arguments));
    std::printf("%s\n", hub::test_support::outcome_line(acquired).c_str());
    std::fflush(stdout);
    if (!acquired.guard || args[2] != "serve") return 0;

    acquired.guard->receive(
        [](hub::platform::HandOver launch, hub::platform::HandOverTaken) {
            std::printf("%s\n", hub::test_support::hand_over_line(launch).c_str());
            std::fflush(stdout);
            if (!launch.arguments.empty() && launch.arguments.back() == "--quit") ::PostQuitMessage(0);
        },
        [](std::function<void()>) {});
    ::SetTimer(nullptr, 0, 60 * 1000, nullptr);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER) break;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
