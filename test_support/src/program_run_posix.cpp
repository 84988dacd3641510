/*
 * Runs a program to completion and returns its standard output and exit code. The environment is
 * this process's environment with env_overrides applied. posix_spawn does not search PATH, so
 * argv[0] must be a path. Standard input and error are inherited. The parent reads the pipe to end
 * of file before reaping the child. If the pipe or the spawn fails, the default ProgramRun is
 * returned.
 */
#include "test_support/program_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace hub::test_support {

ProgramRun run_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_overrides) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env_overrides) {
        // kUnset removes the variable instead of setting it to that value.
        if (value == kUnset) {
            env.erase(name);
        } else {
            env[name] = value;
        }
    }
    std::vector<std::string> env_entries;
    // Built from the map, so the child sees its variables sorted by name, each name once.
    for (const auto& [name, value] : env) env_entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env_entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    ProgramRun run;
    // Close-on-exec, so that a program started meanwhile from another thread does not hold
    // this one's output open.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Both original pipe ends are closed in the child after the dup2, so only its descriptor 1
    // holds the write end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed, so read reports end of file once the child and its
    // descendants close their output.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = read(out[0], buffer.data(), buffer.size());
        if (n > 0) {
            run.output.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal gives -1.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace hub::test_support
