// The single-instance guard between real processes under Wine: the named mutex, the guard
// window and the copy-data hand-over. The POSIX counterpart: single_instance_posix_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>

#include "platform/child_process.hpp"
#include "test_support/program_run.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using platform::ChildProcess;
using platform::OutputStream;
using platform::PumpEnd;
using platform::ReadOn;
using test_support::run_program;

std::string native(const char* path) {
    const auto text = fs::path(path).make_preferred().u8string();
    return std::string(text.begin(), text.end());
}

const std::string kProbe = native(HUB_SINGLE_INSTANCE_PROBE);

// A probe left running, its standard output read line by line.
class RunningProbe {
public:
    explicit RunningProbe(const std::string& arguments)
        : started_(ChildProcess::start("\"" + kProbe + "\" " + arguments, {})) {}

    bool started() const { return started_.ok(); }
    // The next line without its line end; nullopt at the end or after 30 s.
    std::optional<std::string> read_line() {
        for (;;) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
            LineSink sink{pending_};
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            if (started_->pump(sink, deadline) != PumpEnd::stopped) return std::nullopt;
        }
    }
    // The exit code; none when the probe has not ended within 30 s.
    std::optional<std::int32_t> exit_code() {
        const auto code = started_->wait(std::chrono::steady_clock::now() + std::chrono::seconds(30));
        if (!code) return std::nullopt;
        return *code;
    }

private:
    struct LineSink final : platform::OutputSink {
        explicit LineSink(std::string& pending) : pending(pending) {}
        ReadOn on_bytes(OutputStream stream, std::string_view bytes) override {
            if (stream != OutputStream::standard_output) return ReadOn::go_on;
            pending.append(bytes);
            return bytes.find('\n') == std::string_view::npos ? ReadOn::go_on : ReadOn::stop;
        }
        ReadOn on_end(OutputStream, const std::optional<std::string>&) override { return ReadOn::go_on; }
        std::string& pending;
    };
    Result<ChildProcess> started_;
    std::string pending_;
};

std::string current_directory() {
    const auto text = fs::current_path().u8string();
    return std::string(text.begin(), text.end());
}

TEST(WindowsSingleInstance, LaterLaunchesHandOverThroughTheGuardWindow) {
    const std::string id = "com.example.win-probe";
    RunningProbe first(id + " serve");
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.read_line(), "first");

    // A second process finds the mutex and the window, hands over and exits with 0.
    const auto later = run_program({kProbe, id, "once", "a|b", "mirecastle://install?pkg=uv"});
    EXPECT_EQ(later.exit_code, 0);
    EXPECT_EQ(later.output, "handed_over\n");
    EXPECT_EQ(first.read_line(),
              "handover\t" + current_directory() + "\t" + kProbe + "\ta\tb\tmirecastle://install?pkg=uv");

    // The guard window as a later launch sees it, and a copy-data message of another kind.
    const HWND window = ::FindWindowW(L"com.example.win-probe-sic", L"com.example.win-probe-siw");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(::GetWindowLongPtrW(window, GWL_EXSTYLE) & 0x080800A0, 0x080800A0);
    EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & 0x90000000, 0x90000000);
    char other[] = "x|y";
    COPYDATASTRUCT data{7, sizeof other, other};
    EXPECT_EQ(::SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);

    // The next line is the next hand-over: the other message printed nothing.
    EXPECT_EQ(run_program({kProbe, id, "once", "--quit"}).output, "handed_over\n");
    EXPECT_EQ(first.read_line(), "handover\t" + current_directory() + "\t" + kProbe + "\t--quit");
    EXPECT_EQ(first.exit_code(), 0);

    // Released at exit: the next launch is the first again.
    EXPECT_EQ(run_program({kProbe, id, "once"}).output, "first\n");
}

TEST(WindowsSingleInstance, TakenNameWithoutAGuardWindowRunsUnguarded) {
    const HANDLE taken = ::CreateMutexW(nullptr, FALSE, L"com.example.win-lone-sim");
    ASSERT_NE(taken, nullptr);
    const auto run = run_program({kProbe, "com.example.win-lone", "once"});
    ::CloseHandle(taken);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, "unguarded\n");
}

// A stand-in guard window made by the test itself, on its own thread: it records the text
// of every hand-over it handles.
class StandInGuardWindow {
public:
    explicit StandInGuardWindow(const std::wstring& identifier) {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        const std::wstring class_name = identifier + L"-sic";
        window_class.lpszClassName = class_name.c_str();
        ::RegisterClassExW(&window_class);
        window_ = ::CreateWindowExW(0, class_name.c_str(), (identifier + L"-siw").c_str(), 0, 0, 0, 0, 0, nullptr,
                                    nullptr, window_class.hInstance, nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~StandInGuardWindow() { ::DestroyWindow(window_); }
    StandInGuardWindow(const StandInGuardWindow&) = delete;
    StandInGuardWindow& operator=(const StandInGuardWindow&) = delete;

    bool made() const { return window_ != nullptr; }
    // Handles this thread's messages until a hand-over has come, or `patience` has passed.
    std::optional<std::string> next_hand_over(std::chrono::milliseconds patience = std::chrono::seconds(30)) {
        const auto give_up = std::chrono::steady_clock::now() + patience;
        while (!received_ && std::chrono::steady_clock::now() < give_up) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return std::exchange(received_, std::nullopt);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<StandInGuardWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_COPYDATA && self) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
            self->received_ = std::string(static_cast<const char*>(data->lpData), data->cbData);
            return 1;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window_ = nullptr;
    std::optional<std::string> received_;
};

TEST(WindowsSingleInstance, ALaterLaunchFindsAGuardWindowMadeJustAfterTheMutex) {
    // A first instance between its mutex and its window, as a racing launch meets it.
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"com.example.win-late-sim");
    ASSERT_NE(mutex, nullptr);
    RunningProbe later("com.example.win-late once raced");
    ASSERT_TRUE(later.started());
    ::Sleep(1000);
    StandInGuardWindow window(L"com.example.win-late");
    ASSERT_TRUE(window.made());

    const auto text = window.next_hand_over();
    EXPECT_EQ(later.read_line(), "handed_over");
    EXPECT_EQ(later.exit_code(), 0);
    ::CloseHandle(mutex);
    EXPECT_EQ(text, current_directory() + "|" + kProbe + "|raced" + std::string(1, '\0'));
}

// The launch ends after its wait, not handed over, and the message it sent is withdrawn: the
// instance, once it handles its messages again, never receives it.
TEST(WindowsSingleInstance, AnInstanceThatDoesNotAnswerHoldsALaterLaunchAtMostTenSeconds) {
    // The guard window's thread (this one) handles no message while the launch waits.
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"com.example.win-hung-sim");
    ASSERT_NE(mutex, nullptr);
    StandInGuardWindow window(L"com.example.win-hung");
    ASSERT_TRUE(window.made());

    RunningProbe later("com.example.win-hung once unanswered");
    ASSERT_TRUE(later.started());
    EXPECT_EQ(later.read_line(), "unanswered");
    EXPECT_EQ(later.exit_code(), 0);
    EXPECT_EQ(window.next_hand_over(std::chrono::seconds(2)), std::nullopt);

    // A launch after it is handed over as ever.
    RunningProbe next("com.example.win-hung once next");
    ASSERT_TRUE(next.started());
    EXPECT_EQ(window.next_hand_over(), current_directory() + "|" + kProbe + "|next" + std::string(1, '\0'));
    EXPECT_EQ(next.read_line(), "handed_over");
    ::CloseHandle(mutex);
}

}  // namespace
}  // namespace hub
