#pragma once
// Test helper: a program that runs beside the test, its standard output read line by line.
// It is ended through its own process id when the helper goes.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace hub::test_support {

class BackgroundProgram {
public:
    // argv[0] is looked up on PATH; standard input and standard error are /dev/null.
    explicit BackgroundProgram(const std::vector<std::string>& argv);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next line of standard output without its line feed; nullopt at the output's end,
    // or when none has come for a minute (a test never hangs on a program that does not).
    std::optional<std::string> read_line();
    // The exit code once the program has ended (what it still writes is read and dropped);
    // nullopt when it ended by a signal or still runs after a minute.
    std::optional<int> exit_code();

private:
    bool wait_readable();

    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
};

}  // namespace hub::test_support
