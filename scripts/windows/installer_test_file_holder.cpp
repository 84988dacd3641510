// Test program of the installer's tests: another program that has a file open, as an editor
// or a console would, sharing it for reading only, so that it can be neither replaced, nor
// renamed, nor deleted while this runs; and a look at whether a named mutex exists, to know
// when a running installer holds its name.
//
//   installer-test-file-holder FILE            opens FILE, prints "held", and keeps it open until ended
//   installer-test-file-holder --mutex NAME    exits 0 when a mutex NAME exists, 1 when not
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"--mutex") == 0) {
        const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, argv[2]);
        if (mutex == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1;
        ::CloseHandle(mutex);
        return 0;
    }
    if (argc != 2) return 64;
    // Never closed: the system closes it when the test ends this process.
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("not held: error %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;) ::Sleep(INFINITE);
}
