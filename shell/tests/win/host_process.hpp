#pragma once
// Test helpers for the Windows host: the program started as a user would start it, its
// standard error kept in a file, and the message box it may show answered like a user.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hub::test_support {

// One run of a program, started directly (no interpreter between), its standard output and
// standard error written to `<log>.out` and `<log>.err`. A run still going when the object
// is dropped is ended.
class HostProcess {
public:
    HostProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                const std::filesystem::path& log);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    // The exit status, or nothing when the program is still running after `limit`.
    std::optional<DWORD> wait(std::chrono::milliseconds limit);
    std::string standard_error() const;

    // The process's top-level window of `window_class`; null if it has none (yet).
    HWND window(const wchar_t* window_class) const;

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    std::filesystem::path log_;
};

struct MessageBoxSeen {
    std::wstring title;
    std::wstring text;
};

// Waits up to `limit` for a message box of process `process`, reads its title and text,
// and presses its OK button.
std::optional<MessageBoxSeen> answer_message_box(DWORD process, std::chrono::milliseconds limit);

// Sets an environment variable of this process (and so of the programs it starts) for the
// life of the object; nullptr removes it meanwhile.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const wchar_t* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

// Waits up to `limit` for `condition` to hold, checking every 50 ms.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        ::Sleep(50);
    }
}

}  // namespace hub::test_support
