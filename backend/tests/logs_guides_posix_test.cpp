// Install logs in the temporary directory and the tools' guides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "common/json_text.hpp"
#include "engine/env_map.hpp"
#include "engine/logs_guides/guides.hpp"
#include "engine/resources_location.hpp"
#include "support/hub_invoke_run.hpp"
#include "test_support/scratch_directory.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using test_support::kUnset;
using test_support::read_bytes;
using test_support::run_hub_invoke;
using test_support::ScratchDirectory;

// Runs hub-invoke with the payload {"tool": tool} under env and returns only what it wrote to
// standard output.
std::string invoke(const std::string& command, const std::string& tool, const EnvMap& env) {
    return run_hub_invoke({command, json::compact(json::Json{{"tool", tool}})}, env).output;
}

// The reply for a success: ok, the text as a JSON string, and a newline.
std::string ok_text(const std::string& text) { return "ok " + json::quote(text) + "\n"; }

TEST(InstallLogs, PathJoinsTheTemporaryDirectoryAndTheLogName) {
    ScratchDirectory temp;
    const std::string dir = temp.path().string();
    const std::string pi_log = dir + "/mirecastle-hub-pi-install.log";
    // A trailing slash or backslash on TEMP adds no second separator. TMPDIR, and then /tmp, stand
    // in when TEMP is unset. A TEMP that is not UTF-8, a wrongly cased name or an unknown tool
    // answers null.
    const struct {
        EnvMap env;
        const char* tool;
        std::string answer;
    } cases[] = {
        {{{"TEMP", dir}}, "pi", ok_text(pi_log)},
        {{{"TEMP", dir + "/"}}, "pi", ok_text(pi_log)},
        {{{"TEMP", dir + "\\"}}, "pi", ok_text(pi_log)},
        {{{"TEMP", dir}}, "claude-code", ok_text(dir + "/mirecastle-hub-claude-code-install.log")},
        {{{"TEMP", kUnset}, {"TMPDIR", dir}}, "pi", ok_text(pi_log)},
        {{{"TEMP", kUnset}, {"TMPDIR", kUnset}}, "pi", ok_text("/tmp/mirecastle-hub-pi-install.log")},
        {{{"TEMP", "/t\xFF"}}, "pi", "ok null\n"},
        {{{"TEMP", dir}}, "Pi", "ok null\n"},
        {{{"TEMP", dir}}, "chrome", "ok null\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoke("install_log_path", c.tool, c.env), c.answer) << c.tool;
    }
}

TEST(InstallLogs, ReadAnswersTheBytesUnchangedOrNull) {
    ScratchDirectory temp;
    const EnvMap env{{"TEMP", temp.path().string()}};
    // Before the log exists the answer is null, not an error.
    EXPECT_EQ(invoke("read_install_log", "pi", env), "ok null\n");
    // A byte-order mark, CRLF and trailing blanks all come back unchanged.
    const std::string text = "\xEF\xBB\xBFline one\r\n  二  \n";
    temp.write("mirecastle-hub-pi-install.log", text);
    EXPECT_EQ(invoke("read_install_log", "pi", env), ok_text(text));
    // These bytes are not valid UTF-8, so the log reads as null.
    temp.write("mirecastle-hub-claude-code-install.log", std::string("\xFF\xFEl\0o\0g\0", 8));
    EXPECT_EQ(invoke("read_install_log", "claude-code", env), "ok null\n");
    EXPECT_EQ(invoke("read_install_log", "chrome", env), "ok null\n");
}

TEST(InstallLogs, DeleteRemovesTheLogAndAMissingLogIsNoFailure) {
    ScratchDirectory temp;
    const EnvMap env{{"TEMP", temp.path().string()}};
    const fs::path log = temp.write("mirecastle-hub-claude-code-install.log", "log");
    EXPECT_EQ(invoke("delete_install_log", "claude-code", env), "ok null\n");
    EXPECT_FALSE(fs::exists(log));
    // Deleting a log that is already gone still answers ok null.
    EXPECT_EQ(invoke("delete_install_log", "claude-code", env), "ok null\n");

    // An unknown tool and a TEMP that is not UTF-8 both get the same error text.
    EXPECT_EQ(invoke("delete_install_log", "chrome", env), "err \"未知工具\"\n");
    EXPECT_EQ(invoke("delete_install_log", "pi", {{"TEMP", "/t\xFF"}}), "err \"未知工具\"\n");

    // A directory in the log's place makes the delete fail with the system's message, and the
    // directory is left where it is.
    fs::create_directory(temp / "mirecastle-hub-pi-install.log");
    EXPECT_EQ(invoke("delete_install_log", "pi", env), "err \"删日志失败: Is a directory (os error 21)\"\n");
    EXPECT_TRUE(fs::is_directory(temp / "mirecastle-hub-pi-install.log"));
}

TEST(Guides, TheToolDirectoryComesFromTheSetupScript) {
    ScratchDirectory resources;
    resources.write("dsh/README.md", "dsh guide\r\n");
    resources.write("deepseek-harness/README.md", "wrong directory");
    resources.write("pi/README.md", "\xEF\xBB\xBFpi guide");
    resources.write("git/README.md", std::string("\xFF\xFEg\0i\0t\0", 8));
    const std::string root = resources.path().string();
    // deepseek-harness is read from dsh, so the file in a directory under its own name is never
    // used.
    EXPECT_EQ(read_guide_in(root, "deepseek-harness"), "dsh guide\r\n");
    EXPECT_EQ(read_guide_in(root, "pi"), "\xEF\xBB\xBFpi guide");
    EXPECT_EQ(read_guide_in(root, "Pi"), std::nullopt);
    // git-config is looked up in git, whose guide here is not UTF-8.
    EXPECT_EQ(read_guide_in(root, "git-config"), std::nullopt) << "not UTF-8";
    EXPECT_EQ(read_guide_in(root, "chrome"), std::nullopt) << "missing";
    EXPECT_EQ(read_guide_in(root, "no-such-tool"), std::nullopt);
}

// The guide as shipped: whatever its wording, the answer is the file's bytes.
TEST(Guides, TheShippedGuideIsAnsweredUnchanged) {
    // The answer is compared with the shipped file's bytes, so the test holds whatever the guide
    // says.
    const fs::path guide = fs::path(std::string(resources_directory())) / "dsh/README.md";
    const auto run = run_hub_invoke({"read_guide", R"({"tool":"deepseek-harness"})"});
    ASSERT_TRUE(fs::exists(guide));
    EXPECT_EQ(run.output, ok_text(read_bytes(guide)));
}

}  // namespace
}  // namespace hub
