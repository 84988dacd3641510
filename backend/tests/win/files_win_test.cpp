// Files and the user's places on Windows: settings written and restored through real files
// under a Chinese profile name, owner-only new files, USERPROFILE and TEMP as the system holds
// them, and error texts by their own category.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>

#include <map>
#include <string>
#include <vector>

#include "engine/file_text.hpp"
#include "engine/logs_guides/guides.hpp"
#include "engine/saved_configs/saved_configs.hpp"
#include "engine/settings/settings_paths.hpp"
#include "platform/file_lock.hpp"
#include "platform/file_store.hpp"
#include "platform/os_error.hpp"
#include "support/program_run.hpp"
#include "support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::kUnset;
using test_support::read_bytes;
using test_support::run_hub_invoke;
using test_support::ScratchDirectory;

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path as a JSON string's content: backslashes doubled.
std::string json_path(const fs::path& path) {
    std::string out;
    for (const char c : utf8(path)) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The answer of an "ok <JSON string>" line, unquoted the simple way (no escapes expected
// apart from doubled backslashes).
std::string answered_path(const std::string& output) {
    std::string text = output.substr(4, output.size() - 6);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        out += text[i];
    }
    return out;
}

TEST(WindowsFiles, SettingsWrittenBackedUpAndRestoredUnderAChineseProfile) {
    ScratchDirectory scratch;
    const fs::path profile = scratch.path() / u8"用户 测试";
    fs::create_directories(profile);
    const std::map<std::string, std::string> env{{"USERPROFILE", utf8(profile)}};
    const std::string target = R"("target":"%USERPROFILE%\\.claude\\settings.json")";

    auto run = run_hub_invoke({"write_config", "{" + target + R"(,"env":{"K":"一"},"keepRecent":5})"}, env);
    ASSERT_EQ(run.output, "ok null\n");
    const fs::path settings = profile / ".claude" / "settings.json";
    EXPECT_EQ(read_bytes(settings), "{\n  \"env\": {\n    \"K\": \"一\"\n  }\n}");

    run = run_hub_invoke({"write_config", "{" + target + R"(,"env":{"K":"二"},"keepRecent":5})"}, env);
    ASSERT_EQ(run.output, "ok null\n");
    run = run_hub_invoke({"list_backups", "{" + target + "}"}, env);
    const auto at = run.output.find(R"("path":")");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string backup = run.output.substr(at + 8, run.output.find('"', at + 8) - at - 8);

    run = run_hub_invoke({"restore_backup", "{" + target + R"(,"bakPath":")" + backup + R"("})"}, env);
    EXPECT_EQ(run.output, "ok null\n");
    EXPECT_EQ(read_bytes(settings), "{\n  \"env\": {\n    \"K\": \"一\"\n  }\n}");
    run = run_hub_invoke({"read_current_config", "{" + target + "}"}, env);
    EXPECT_EQ(run.output, "ok {\"K\":\"一\"}\n");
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

// A settings file with a Chinese name gets backups under that name, found again by listing.
TEST(WindowsFiles, BackupsOfAChineseNamedSettingsFile) {
    ScratchDirectory dir;
    const std::string target = R"("target":")" + json_path(dir / "设置.json") + R"(")";
    for (const char* value : {"1", "2"}) {
        const auto run = run_hub_invoke({"write_config", "{" + target + R"(,"env":{"K":")" + value + R"("},"keepRecent":5})"});
        ASSERT_EQ(run.output, "ok null\n");
    }
    const auto run = run_hub_invoke({"list_backups", "{" + target + "}"});
    EXPECT_THAT(run.output, ::testing::StartsWith(R"(ok [{"name":"设置.json.bak.)")) << run.output;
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

// Paths travel as UTF-8 and reach the system as UTF-16, never through the ANSI code page.
TEST(WindowsFiles, AResourcesDirectoryWithAChineseNameIsRead) {
    ScratchDirectory dir;
    dir.write("资源/uv/README.md", "# uv");
    EXPECT_EQ(read_guide_in(utf8(dir / "资源"), "uv"), "# uv");
}

// Without USERPROFILE the paths start at the root of the current drive; no other variable
// stands in.
TEST(WindowsFiles, UserProfileUnsetLeavesPathsAtTheDriveRoot) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"HOME", L"C:\\home-is-not-used"));
    ASSERT_TRUE(::SetEnvironmentVariableW(L"USERPROFILE", nullptr));
    EXPECT_EQ(expand_user_profile(R"(%USERPROFILE%\.claude\settings.json)").wstring(), L"\\.claude\\settings.json");
    EXPECT_EQ(configs_path().wstring(), L"\\.mirecastle-hub\\configs.json");
    ::SetEnvironmentVariableW(L"HOME", nullptr);
}

TEST(WindowsFiles, InstallLogPathJoinsTempWithOneBackslash) {
    const struct {
        const char* temp;
        std::string answer;
    } cases[] = {
        {R"(C:\tmp dir)", R"(C:\tmp dir\mirecastle-hub-pi-install.log)"},
        {R"(C:\tmp dir\)", R"(C:\tmp dir\mirecastle-hub-pi-install.log)"},
        {"C:/tmp/", "C:/tmp/mirecastle-hub-pi-install.log"},
        {"C:\\临时", "C:\\临时\\mirecastle-hub-pi-install.log"},
    };
    for (const auto& c : cases) {
        const auto run = run_hub_invoke({"install_log_path", R"({"tool":"pi"})"}, {{"TEMP", c.temp}});
        EXPECT_EQ(answered_path(run.output), c.answer) << c.temp;
    }
    const auto run = run_hub_invoke({"install_log_path", R"({"tool":"pi"})"}, {{"TEMP", kUnset}, {"TMP", "C:\\x"}});
    EXPECT_EQ(run.output, "ok null\n");
}

// The same number means different things to the C library and to the system.
TEST(WindowsFiles, ErrorsAreDescribedByTheirOwnCategory) {
    const std::error_code c_library = std::make_error_code(std::errc::not_a_directory);
    const std::error_code system(c_library.value(), std::system_category());
    EXPECT_EQ(os_error_text(c_library), c_library.message() + " (os error " + std::to_string(c_library.value()) + ")");
    EXPECT_EQ(os_error_text(system), platform::describe_os_error(system.value()));
    EXPECT_NE(os_error_text(c_library), os_error_text(system));

    ScratchDirectory temp;
    std::filesystem::create_directory(temp / "mirecastle-hub-pi-install.log");
    const auto run = run_hub_invoke({"delete_install_log", R"({"tool":"pi"})"}, {{"TEMP", utf8(temp.path())}});
    EXPECT_THAT(run.output, ::testing::StartsWith("err \"删日志失败: "));
    EXPECT_THAT(run.output, ::testing::EndsWith("(os error 5)\"\n"));
}

}  // namespace
}  // namespace hub
