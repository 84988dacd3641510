// Files on Windows through the platform layer itself: owner-only new files, one lock file
// for every name of a file, stale temporaries cleared, devices not read as files.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_lock.hpp"
#include "platform/file_store.hpp"
#include "platform/os_error.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::ScratchDirectory;

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Who the access list of a file lets in, apart from the system account (which Wine lists for
// every file): "user" for the current user, "other" for anyone else.
std::vector<std::string> allowed_principals(const fs::path& file) {
    std::vector<std::string> who;
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    std::vector<unsigned char> user(256);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, user.data(), static_cast<DWORD>(user.size()), &size);
    ::CloseHandle(token);
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                                nullptr, &descriptor) != ERROR_SUCCESS || !acl) {
        return {"unreadable"};
    }
    for (WORD i = 0; i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!::GetAce(acl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        PSID sid = &ace->SidStart;
        if (::IsWellKnownSid(sid, WinLocalSystemSid)) continue;
        who.push_back(::EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) ? "user" : "other");
    }
    ::LocalFree(descriptor);
    return who;
}

// A file of secrets is created with the user alone in its access list, and so is its lock
// file, which nobody else can then hold; a file made the ordinary way shows what that would
// otherwise give.
TEST(WindowsFiles, NewKeyFilesAreTheUsersAlone) {
    ScratchDirectory dir;
    const fs::path file = dir / "configs.json";
    ASSERT_TRUE(platform::replace_file_contents(file, "[]", platform::FileAccess::owner_only));
    EXPECT_EQ(allowed_principals(file), std::vector<std::string>{"user"});
    EXPECT_EQ(allowed_principals(dir.write("plain.txt", "x")), (std::vector<std::string>{"user", "other"}));
    // A second write replaces the content and leaves nothing else beside it.
    ASSERT_TRUE(platform::replace_file_contents(file, "[1]", platform::FileAccess::owner_only));
    EXPECT_EQ(read_bytes(file), "[1]");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

    const fs::path lock_file = platform::lock_file_path(file);
    ASSERT_TRUE(platform::FileLock::take(lock_file, std::chrono::milliseconds(0)));
    EXPECT_EQ(allowed_principals(lock_file), std::vector<std::string>{"user"});
}

// Every name the system gives one file leads to one lock file: its short name, a path in
// other capitals, with a trailing dot, through ".."; a file not made yet by its long name.
TEST(WindowsFiles, EveryNameOfOneFileHasOneLockFile) {
    ScratchDirectory dir;
    const fs::path file = dir.write("real/settings.json", "{}");
    fs::create_directory(dir / "real" / "sub");
    wchar_t short_name[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(file.c_str(), short_name, MAX_PATH);
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    ASSERT_NE(fs::path(short_name).filename(), file.filename());
    std::wstring upper = file.wstring();
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));

    const fs::path lock_file = platform::lock_file_path(file);
    EXPECT_EQ(lock_file.filename(), fs::path(".settings.json.lock"));
    for (const fs::path& name : {fs::path(short_name), fs::path(upper), fs::path(file.wstring() + L"."),
                                 dir / "real" / "sub" / ".." / "settings.json"}) {
        EXPECT_EQ(platform::lock_file_path(name).wstring(), lock_file.wstring()) << utf8(name);
    }
    EXPECT_EQ(platform::lock_file_path(dir / "real" / "sub" / ".." / "new.json").wstring(),
              (lock_file.parent_path() / ".new.json.lock").wstring());
}

// A temporary left by a writer that is gone is cleared by the next write; one of a running
// writer is not. Devices are not read as files.
TEST(WindowsFiles, StaleTemporariesGoAndDevicesAreNotRead) {
    ScratchDirectory dir;
    const auto own = dir.write(".configs.json.tmp-" + std::to_string(::GetCurrentProcessId()) + "-7", "mine");
    const auto stale = dir.write(".configs.json.tmp-4294967295-0", "left behind");
    ASSERT_TRUE(platform::replace_file_contents(dir / "configs.json", "[]", platform::FileAccess::owner_only));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_FALSE(fs::exists(stale));

    const auto device = platform::read_whole_file("NUL");
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error_code(), platform::not_a_regular_file());
}

}  // namespace
}  // namespace hub
