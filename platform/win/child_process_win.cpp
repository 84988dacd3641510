#include "platform/child_process.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cwchar>
#include <string>
#include <vector>
#include <utility>

#include "deadline.hpp"
#include "platform/os_error.hpp"
#include "platform/wide_text.hpp"
#include "platform/windows_command_line.hpp"
#include "unique_handle.hpp"

namespace hub::platform {

namespace {

struct Pipe {
    UniqueHandle read_end;   // ours: overlapped, so both streams can be waited on at once
    UniqueHandle write_end;  // the child's: inheritable
};

// Anonymous pipes cannot be read asynchronously: each stream is a named pipe of its own,
// one instance, local clients only, opened once for the child's end.
Status make_pipe(Pipe& pipe) {
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L"\\\\.\\pipe\\mirecastle-hub-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" + std::to_wstring(::GetTickCount64());
    pipe.read_end.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                           kOutputReadBytes, kOutputReadBytes, 0, nullptr));
    if (!pipe.read_end.open()) return last_os_failure();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    pipe.write_end.reset(
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!pipe.write_end.open()) return last_os_failure();
    return {};
}

UniqueHandle child_input(ChildInput input) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (input == ChildInput::null_device) {
        return UniqueHandle(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    // Our own standard input, as an inheritable duplicate; none when we have none.
    const HANDLE own = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE duplicate = nullptr;
    if (own && own != INVALID_HANDLE_VALUE &&
        ::DuplicateHandle(::GetCurrentProcess(), own, ::GetCurrentProcess(), &duplicate, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return UniqueHandle(duplicate);
    }
    return UniqueHandle();
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool name_before(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

// The name of an inherited "NAME=value" entry; the hidden per-drive entries ("=C:=C:\dir")
// begin with "=", which belongs to their name.
std::wstring_view name_of(std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); }

// This process's environment with the extra entries laid over it, names compared without
// regard to case, sorted as the system expects, as one block of NUL-ended entries.
std::wstring child_environment(const std::vector<EnvironmentEntry>& extra) {
    std::vector<std::wstring> overrides;
    for (const auto& entry : extra) {
        std::wstring name = wide_from_utf8(entry.name);
        std::erase_if(overrides, [&](const std::wstring& e) { return same_name(name_of(e), name); });
        overrides.push_back(name + L"=" + wide_from_utf8(entry.value));
    }
    std::vector<std::wstring> entries;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) {
            const std::wstring_view inherited(e);
            const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::wstring& o) {
                return same_name(name_of(o), name_of(inherited));
            });
            if (!replaced) entries.emplace_back(inherited);
        }
        ::FreeEnvironmentStringsW(block);
    }
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const std::wstring& a, const std::wstring& b) { return name_before(name_of(a), name_of(b)); });
    std::wstring out;
    for (const auto& entry : entries) {
        out += entry;
        out.push_back(L'\0');
    }
    if (entries.empty()) out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

// The interpreter from the system directory, never one that the current directory or PATH
// happens to hold.
std::wstring interpreter_path() {
    wchar_t directory[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"cmd.exe";
    return std::wstring(directory, length) + L"\\cmd.exe";
}

// Only the handles in the list reach the child, whatever else of ours is inheritable.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        initialised_ = true;
        ok_ = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                          handles_.size() * sizeof(HANDLE), nullptr, nullptr);
    }
    ~InheritedHandles() {
        if (initialised_) ::DeleteProcThreadAttributeList(get());
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;
    bool ok() const { return ok_; }
    LPPROC_THREAD_ATTRIBUTE_LIST get() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool initialised_ = false;
    bool ok_ = false;
};

DWORD wait_timeout_ms(const std::optional<Deadline>& deadline) {
    return deadline ? static_cast<DWORD>(milliseconds_until(*deadline, INFINITE - 1)) : INFINITE;
}

// One output stream: our end of its pipe and at most one read in flight into its buffer.
struct Stream {
    UniqueHandle pipe;
    UniqueHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED overlapped{};
    std::array<char, kOutputReadBytes> buffer{};
    bool pending = false;

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() { close(); }

    bool open() const { return pipe.open(); }
    void close() {
        if (pending) {
            // The buffer must outlive the read: cancel it and wait until it is done.
            DWORD ignored = 0;
            ::CancelIoEx(pipe.get(), &overlapped);
            ::GetOverlappedResult(pipe.get(), &overlapped, &ignored, TRUE);
            pending = false;
        }
        pipe.reset();
    }
};

enum class ReadStep { data, waiting, ended, failed };

}  // namespace

struct ChildProcess::State {
    UniqueHandle process;
    std::array<Stream, 2> streams;  // indexed by OutputStream
    bool waited = false;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Stream& stream(OutputStream which) { return streams[static_cast<int>(which)]; }

    // Starts a read on a stream that has none in flight. `data` leaves the byte count in
    // `bytes`; `failed` leaves the error in `error`.
    ReadStep start_read(Stream& s, DWORD& bytes, DWORD& error) {
        s.overlapped = OVERLAPPED{};
        s.overlapped.hEvent = s.event.get();
        if (::ReadFile(s.pipe.get(), s.buffer.data(), static_cast<DWORD>(s.buffer.size()), &bytes, &s.overlapped)) {
            return ReadStep::data;
        }
        error = ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            s.pending = true;
            return ReadStep::waiting;
        }
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? ReadStep::ended : ReadStep::failed;
    }

    // Collects a read that was in flight and has been signalled.
    ReadStep finish_read(Stream& s, DWORD& bytes, DWORD& error) {
        s.pending = false;
        if (::GetOverlappedResult(s.pipe.get(), &s.overlapped, &bytes, FALSE)) return ReadStep::data;
        error = ::GetLastError();
        if (error == ERROR_IO_INCOMPLETE) {
            s.pending = true;
            return ReadStep::waiting;
        }
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? ReadStep::ended : ReadStep::failed;
    }

    // What one read step gives the sink; without a sink the bytes are dropped.
    ReadOn deliver(OutputStream which, ReadStep step, DWORD bytes, DWORD error, OutputSink* sink) {
        Stream& s = stream(which);
        if (step == ReadStep::waiting) return ReadOn::go_on;
        if (step == ReadStep::data) {
            if (bytes == 0 || !sink) return ReadOn::go_on;
            return sink->on_bytes(which, std::string_view(s.buffer.data(), bytes));
        }
        std::optional<std::string> failure;
        if (step == ReadStep::failed) failure = describe_os_error(static_cast<int>(error));
        s.close();
        return sink ? sink->on_end(which, failure) : ReadOn::go_on;
    }

    // Keeps a read in flight on every open stream, handing over whatever completes at once.
    ReadOn start_reads(OutputSink* sink) {
        for (const auto which : {OutputStream::standard_output, OutputStream::standard_error}) {
            Stream& s = stream(which);
            while (s.open() && !s.pending) {
                DWORD bytes = 0;
                DWORD error = 0;
                const ReadStep step = start_read(s, bytes, error);
                if (deliver(which, step, bytes, error, sink) == ReadOn::stop) return ReadOn::stop;
            }
        }
        return ReadOn::go_on;
    }

    // The events of the reads in flight, with the stream each belongs to.
    struct Watch {
        std::array<HANDLE, 3> handles{};
        std::array<OutputStream, 2> streams{};
        DWORD pipes = 0;
    };

    Watch watch() {
        Watch w;
        for (const auto which : {OutputStream::standard_output, OutputStream::standard_error}) {
            if (!stream(which).pending) continue;
            w.handles[w.pipes] = stream(which).event.get();
            w.streams[w.pipes++] = which;
        }
        return w;
    }

    ReadOn complete(OutputStream which, OutputSink* sink) {
        DWORD bytes = 0;
        DWORD error = 0;
        const ReadStep step = finish_read(stream(which), bytes, error);
        return deliver(which, step, bytes, error, sink);
    }
};

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

// The process handle is closed; the child runs on by itself.
ChildProcess::~ChildProcess() = default;

Result<ChildProcess> ChildProcess::start(std::string_view command_line, const ChildOptions& options) {
    if (!valid_environment(options.extra_environment)) return os_failure(ERROR_INVALID_PARAMETER);
    Pipe out;
    Pipe err;
    HUB_TRY(make_pipe(out));
    HUB_TRY(make_pipe(err));
    UniqueHandle input = child_input(options.input);
    if (options.input == ChildInput::null_device && !input.open()) return last_os_failure();
    std::vector<HANDLE> inherited{out.write_end.get(), err.write_end.get()};
    if (input.open()) inherited.push_back(input.get());
    InheritedHandles handle_list(inherited);
    if (!handle_list.ok()) return last_os_failure();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = out.write_end.get();
    startup.StartupInfo.hStdError = err.write_end.get();
    startup.lpAttributeList = handle_list.get();

    const std::wstring program = interpreter_path();
    std::wstring line = wide_from_utf8(interpreter_command_line(command_line));
    std::wstring environment;
    if (!options.extra_environment.empty()) environment = child_environment(options.extra_environment);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                          environment.empty() ? nullptr : environment.data(), nullptr, &startup.StartupInfo, &info)) {
        return last_os_failure();
    }
    ::CloseHandle(info.hThread);

    auto state = std::make_unique<State>();
    state->process.reset(info.hProcess);
    state->stream(OutputStream::standard_output).pipe = std::move(out.read_end);
    state->stream(OutputStream::standard_error).pipe = std::move(err.read_end);
    return ChildProcess(std::move(state));
}

std::string quoted_for_interpreter(std::string_view word) { return "\"" + std::string(word) + "\""; }

bool ChildProcess::has_standard_output() const {
    return state_ && state_->stream(OutputStream::standard_output).open();
}

PumpEnd ChildProcess::pump(OutputSink& sink, std::optional<Deadline> deadline) {
    for (;;) {
        if (state_->start_reads(&sink) == ReadOn::stop) return PumpEnd::stopped;
        auto w = state_->watch();
        if (w.pipes == 0) return PumpEnd::streams_ended;
        const DWORD ready = ::WaitForMultipleObjects(w.pipes, w.handles.data(), FALSE, wait_timeout_ms(deadline));
        if (ready == WAIT_TIMEOUT) {
            if (deadline_reached(deadline)) return PumpEnd::deadline_passed;
            continue;
        }
        if (ready >= WAIT_OBJECT_0 + w.pipes) {
            // The wait itself failed: count it as a read error on every open stream.
            const std::string error = describe_last_os_error();
            for (DWORD i = 0; i < w.pipes; ++i) {
                state_->stream(w.streams[i]).close();
                if (sink.on_end(w.streams[i], error) == ReadOn::stop) return PumpEnd::stopped;
            }
            continue;
        }
        if (state_->complete(w.streams[ready - WAIT_OBJECT_0], &sink) == ReadOn::stop) return PumpEnd::stopped;
    }
}

Result<std::int32_t> ChildProcess::wait(std::optional<Deadline> deadline) {
    if (!state_ || state_->waited || !state_->process.open()) return os_failure(ERROR_INVALID_HANDLE);
    for (;;) {
        state_->start_reads(nullptr);
        auto w = state_->watch();
        // The child first: once it has ended, output that others still write is not waited for.
        std::array<HANDLE, 3> handles{state_->process.get(), w.handles[0], w.handles[1]};
        const DWORD count = w.pipes + 1;
        const DWORD ready = ::WaitForMultipleObjects(count, handles.data(), FALSE, wait_timeout_ms(deadline));
        if (ready == WAIT_OBJECT_0) break;
        if (ready == WAIT_TIMEOUT) {
            if (deadline_reached(deadline)) return os_failure(timed_out());
            continue;
        }
        if (ready >= WAIT_OBJECT_0 + count) return last_os_failure();
        state_->complete(w.streams[ready - WAIT_OBJECT_0 - 1], nullptr);
    }
    DWORD status = 0;
    if (!::GetExitCodeProcess(state_->process.get(), &status)) return last_os_failure();
    state_->waited = true;
    return static_cast<std::int32_t>(status);
}

}  // namespace hub::platform
