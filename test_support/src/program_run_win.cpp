// run_program for Windows: the program started straight through CreateProcessW (no
// interpreter between), so the test sees exactly the UTF-16 command line it wrote.
#include <windows.h>

#include <algorithm>
#include <array>
#include <thread>

#include "test_support/program_run.hpp"

namespace hub::test_support {

namespace {

// Two calls: the first measures the UTF-16 length and the second fills the string. Empty text
// returns early, so neither call gets zero bytes.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// One argument as the C runtime's splitter (and CommandLineToArgvW) reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Environment names are compared case-insensitively and ordinally, so "path" overrides "Path".
bool same_name(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring environment_block(const std::map<std::string, std::string>& overrides) {
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) {
        const std::wstring entry(e);
        // The search starts at 1 because names such as "=C:" begin with '='.
        const std::wstring name = entry.substr(0, entry.find(L'=', 1));
        const bool overridden = std::any_of(overrides.begin(), overrides.end(),
                                            [&](const auto& o) { return same_name(wide(o.first), name); });
        // Any inherited variable named in overrides is dropped here and added again below with its
        // new value, unless that value is kUnset.
        if (!overridden) entries.push_back(entry);
    }
    ::FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : overrides) {
        if (value != kUnset) entries.push_back(wide(name) + L"=" + wide(value));
    }
    std::wstring out;
    for (const auto& entry : entries) out += entry + L'\0';
    // Each entry ends with a NUL and the block ends with one more.
    return out + L'\0';
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_overrides) {
    ProgramRun run;
    std::wstring line;
    // Arguments are joined with single spaces, each one quoted, argv[0] included.
    for (const auto& argument : argv) line += (line.empty() ? L"" : L" ") + quoted(wide(argument));
    std::wstring environment = environment_block(env_overrides);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) return run;
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // The application name is given, so nothing is searched for. Handle inheritance passes
    // write_end and the standard handles, and CREATE_UNICODE_ENVIRONMENT matches the UTF-16 block.
    const bool started = ::CreateProcessW(wide(argv.at(0)).c_str(), line.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info);
    ::CloseHandle(write_end);
    // The parent's copy of the write end is closed just above, so ReadFile fails or returns 0 once
    // the child's copies are closed, which ends the read loop.
    if (!started) {
        ::CloseHandle(read_end);
        return run;
    }
    std::array<char, 65536> buffer{};
    DWORD n = 0;
    while (::ReadFile(read_end, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) && n > 0) {
        run.output.append(buffer.data(), n);
    }
    ::CloseHandle(read_end);
    ::WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    // If the exit code cannot be read, exit_code keeps its default.
    if (::GetExitCodeProcess(info.hProcess, &code)) run.exit_code = static_cast<int>(code);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    return run;
}

}  // namespace hub::test_support
