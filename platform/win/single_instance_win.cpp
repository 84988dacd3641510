#include "platform/single_instance.hpp"

#include <windows.h>

#include <chrono>
#include <optional>
#include <utility>

#include "unique_handle.hpp"
#include "text/utf8.hpp"
#include "platform/wide_text.hpp"

namespace hub::platform {

namespace {

// The guard window's look: an invisible, inactive tool window that FindWindowW finds by
// class and title; created with style 0, then given these.
constexpr DWORD kGuardExtendedStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT;
constexpr LONG_PTR kGuardStyle = static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE);

// A later launch looks for the guard window for kInstanceSearchWait: a first instance makes
// it just after the mutex.
constexpr UINT kAnswerWaitMs = std::chrono::milliseconds(kHandOverAnswerWait).count();
constexpr DWORD kSearchPauseMs = kInstanceSearchPause.count();

struct GuardNames {
    std::wstring mutex;
    std::wstring window_class;
    std::wstring window_title;
};

GuardNames guard_names(std::string_view identifier) {
    const std::wstring root = wide_from_utf8(identifier);
    return {root + L"-sim", root + L"-sic", root + L"-siw"};
}

// What the guard window holds in its user data: where hand-overs go once someone listens.
struct ReceiverSlot {
    std::optional<HandOverReceiver> receiver;
};

LRESULT CALLBACK guard_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    case WM_DESTROY:
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (!data || data->dwData != kHandOverMarker) return 1;
        auto* slot = reinterpret_cast<ReceiverSlot*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // Read up to the first NUL; the byte count is not trusted beyond the copy's size.
        const char* bytes = static_cast<const char*>(data->lpData);
        const std::string_view text = bytes ? std::string_view(bytes, data->cbData) : std::string_view();
        // The sender waits in its send until this returns, so hand-overs come one at a time.
        if (slot && slot->receiver) (*slot->receiver)(decode_hand_over(text), [] {});
        return 1;
    }
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

struct SingleInstanceGuard::State {
    UniqueHandle mutex;
    HWND window = nullptr;
    std::unique_ptr<ReceiverSlot> slot = std::make_unique<ReceiverSlot>();

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Release at exit: the mutex first, then the window (on the thread that made it).
    ~State() {
        if (mutex.open()) ::ReleaseMutex(mutex.get());
        mutex.reset();
        if (window) ::DestroyWindow(window);
    }
};

SingleInstanceGuard::SingleInstanceGuard(std::unique_ptr<State> state) : state_(std::move(state)) {}
SingleInstanceGuard::SingleInstanceGuard(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard& SingleInstanceGuard::operator=(SingleInstanceGuard&&) noexcept = default;
SingleInstanceGuard::~SingleInstanceGuard() = default;

SingleInstanceGuard::Acquired SingleInstanceGuard::acquire(std::string_view identifier, const HandOver& launch) {
    const GuardNames names = guard_names(identifier);
    const std::string message = encode_hand_over(launch);
    const auto give_up = std::chrono::steady_clock::now() + kInstanceSearchWait;
    Acquired acquired;
    UniqueHandle mutex;
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const HANDLE created = ::CreateMutexW(nullptr, TRUE, names.mutex.c_str());
        const DWORD error = ::GetLastError();
        mutex.reset(created);
        if (error != ERROR_ALREADY_EXISTS) break;
        if (const HWND running = ::FindWindowW(names.window_class.c_str(), names.window_title.c_str())) {
            COPYDATASTRUCT data{kHandOverMarker, static_cast<DWORD>(message.size()), const_cast<char*>(message.data())};
            // This launch is what the user just started: the running instance may come to
            // the front for it, which Windows otherwise refuses a background process.
            DWORD running_process = 0;
            if (::GetWindowThreadProcessId(running, &running_process)) ::AllowSetForegroundWindow(running_process);
            DWORD_PTR answer = 0;
            // Its answer means nothing. A message the instance has not handled when the wait
            // ends is withdrawn (under Wine the instance never receives it): not handed over.
            if (::SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                                      kAnswerWaitMs, &answer) != 0) {
                acquired.outcome = Outcome::handed_over;
                return acquired;
            }
            if (::GetLastError() == ERROR_TIMEOUT) {
                acquired.outcome = Outcome::unanswered;
                return acquired;
            }
            // The window went away: its instance is ending; look again.
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            // The name stays taken while this process lives, as a running instance's would.
            (void)mutex.release();
            acquired.outcome = Outcome::unguarded;
            return acquired;
        }
        // The holder may be a first instance that has not made its window yet.
        mutex.reset();
        ::Sleep(kSearchPauseMs);
    }

    // A new name, or a mutex call that failed otherwise: this is the first instance. The
    // class and window calls are not checked: without them later launches run beside it.
    auto state = std::make_unique<State>();
    state->mutex = std::move(mutex);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = guard_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = names.window_class.c_str();
    ::RegisterClassExW(&window_class);
    state->window = ::CreateWindowExW(kGuardExtendedStyle, names.window_class.c_str(), names.window_title.c_str(), 0,
                                      0, 0, 0, 0, nullptr, nullptr, instance, state->slot.get());
    if (state->window) ::SetWindowLongPtrW(state->window, GWL_STYLE, kGuardStyle);
    acquired.outcome = Outcome::first;
    acquired.guard.reset(new SingleInstanceGuard(std::move(state)));
    return acquired;
}

// The guard window's messages arrive on the thread that created it, between that thread's
// other messages: the receiver is called there directly and `post` is not needed.
void SingleInstanceGuard::receive(HandOverReceiver receiver, MainThreadPoster) {
    state_->slot->receiver = std::move(receiver);
}

HandOver this_launch(std::vector<std::string> arguments) {
    HandOver launch{{}, std::move(arguments)};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return launch;
        if (length < buffer.size()) {
            const std::string text = utf8_from_wide(std::wstring_view(buffer.data(), length));
            // Not valid Unicode (an unpaired surrogate): left empty.
            if (utf8::is_valid(text)) launch.working_directory = text;
            return launch;
        }
        buffer.resize(length);
    }
}

}  // namespace hub::platform
