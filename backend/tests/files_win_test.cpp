// Files and the user's places on Windows: settings written and restored through real files
// under a Chinese profile name, USERPROFILE and TEMP as the system holds them, and error texts
// by their own category. The platform's own file rules: platform/tests/file_store_win_test.cpp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "engine/file_text.hpp"
#include "engine/logs_guides/guides.hpp"
#include "engine/saved_configs/saved_configs.hpp"
#include "engine/settings/settings_paths.hpp"
#include "platform/os_error.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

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
