/*
 * Runs a host program for Windows tests. Each argument is put in double quotes, and standard
 * output and error go to files named after the log path with ".out" and ".err". The process handle
 * and id are kept, and a process still running at destruction is terminated. Windows are found by
 * owning process and class. answer_message_box waits until a dialog is visible with text, reads
 * its title and message, and clicks OK. ScopedEnvironment sets a variable for its lifetime and
 * then restores the earlier value or removes the variable.
 */
#include "host_process.hpp"

#include <fstream>
#include <iterator>

namespace hub::test_support {

namespace {

// The handle must be inheritable so the child can use it as standard output or error.
// CREATE_ALWAYS truncates any earlier run's file, and the shared modes let standard_error read it
// while the child still has it open.
HANDLE inheritable_file(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

struct WindowSearch {
    DWORD process;
    const wchar_t* window_class;
    HWND found = nullptr;
};

// Returning FALSE stops EnumWindows at the first window of the process with the class, and TRUE
// keeps searching.
BOOL CALLBACK match_window(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    // The class name is read into 64 wide characters including the terminator, so only names of up
    // to 63 characters can match.
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (owner != search.process || std::wstring(name) != search.window_class) return TRUE;
    search.found = window;
    return FALSE;
}

std::wstring window_text(HWND window) {
    // One extra character leaves room for the terminator GetWindowTextW writes. The string is then
    // cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The box's message is its static control with text (the other one holds the icon).
BOOL CALLBACK collect_text(HWND child, LPARAM data) {
    wchar_t name[32] = {};
    ::GetClassNameW(child, name, 32);
    // The comparison ignores case. Every other child control is skipped without ending the
    // enumeration.
    if (_wcsicmp(name, L"Static") != 0) return TRUE;
    const std::wstring text = window_text(child);
    auto& out = *reinterpret_cast<std::wstring*>(data);
    // The text of every non-empty static control is appended in enumeration order.
    if (!text.empty()) out += text;
    return TRUE;
}

HWND find_window(DWORD process, const wchar_t* window_class) {
    WindowSearch search{process, window_class};
    ::EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HostProcess::HostProcess(const std::filesystem::path& program, const std::vector<std::wstring>& arguments,
                         const std::filesystem::path& log)
    : log_(log) {
    // The quoted program path is repeated as the first word of the command line, as programs
    // expect in argv[0].
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const auto& argument : arguments) line += L" \"" + argument + L"\"";
    const HANDLE out = inheritable_file(std::filesystem::path(log).concat(".out"));
    const HANDLE err = inheritable_file(std::filesystem::path(log).concat(".err"));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    // Passing TRUE for inheritance hands the two log handles to the child. If creation fails,
    // process_ is not set, so wait and the destructor have nothing to act on.
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        process_ = info.hProcess;
        id_ = info.dwProcessId;
        ::CloseHandle(info.hThread);
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
}

HostProcess::~HostProcess() {
    if (!process_) return;
    // With a zero wait, WAIT_TIMEOUT means the process is still running, so it is ended with exit
    // code 1 before the handle is closed.
    if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) ::TerminateProcess(process_, 1);
    ::CloseHandle(process_);
}

std::optional<DWORD> HostProcess::wait(std::chrono::milliseconds limit) {
    // This gives nullopt both when no process was started and when it has not exited within the
    // limit.
    if (!process_ || ::WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    return code;
}

std::string HostProcess::standard_error() const {
    // The whole ".err" file is read as bytes, and a missing file gives an empty string.
    std::ifstream in(std::filesystem::path(log_).concat(".err"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

HWND HostProcess::window(const wchar_t* window_class) const { return find_window(id_, window_class); }

std::optional<MessageBoxSeen> answer_message_box(DWORD process, std::chrono::milliseconds limit) {
    HWND box = nullptr;
    MessageBoxSeen seen;
    // The dialog exists before its title and text are in: read it once it shows.
    const bool shown = eventually([&] {
        // "#32770" is the system dialog class that message boxes use. It is looked for again on
        // every poll until it is visible.
        box = find_window(process, L"#32770");
        if (!box || !::IsWindowVisible(box)) return false;
        seen = MessageBoxSeen{window_text(box), {}};
        ::EnumChildWindows(box, collect_text, reinterpret_cast<LPARAM>(&seen.text));
        // The result counts as seen only once a static control holds text, since an empty message
        // means the box is not filled in yet.
        return !seen.text.empty();
    }, limit);
    if (!shown) return std::nullopt;
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return seen;
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name) {
    // With no buffer, the call returns the size needed including the terminator, and 0 means the
    // variable is not set.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size > 0) {
        std::wstring old(size, L'\0');
        // The second call returns the length without the terminator, so the string is cut to
        // exactly the value.
        old.resize(::GetEnvironmentVariableW(name, old.data(), size));
        previous_ = old;
    }
    ::SetEnvironmentVariableW(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    ::SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

}  // namespace hub::test_support
