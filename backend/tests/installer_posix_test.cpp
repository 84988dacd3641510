// install_tool end to end: the real command line runs through /bin/sh and a fake powershell
// (fixtures/installer/bin) that runs a sh script in place of the tool's PowerShell script.
// The Windows counterpart: installer_win_test.cpp.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/install/installer.hpp"
#include "support/call_harness.hpp"
#include "support/hub_invoke_run.hpp"

namespace hub {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

const std::string kFixtures = std::string(HUB_TEST_FIXTURES_DIR) + "/installer";

std::string path_with_fakes() { return kFixtures + "/bin:" + std::getenv("PATH"); }

// A setup script for `uv` in a temporary directory, found by the fake powershell through
// HUB_FAKE_SCRIPTS.
class FakeSetupScript {
public:
    explicit FakeSetupScript(const std::string& body) {
        std::string pattern = (fs::temp_directory_path() / "hub-installer-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        fs::create_directories(dir_ / "uv");
        std::ofstream(dir_ / "uv" / "setup-uv.ps1", std::ios::binary) << body;
    }
    ~FakeSetupScript() { fs::remove_all(dir_); }
    FakeSetupScript(const FakeSetupScript&) = delete;
    FakeSetupScript& operator=(const FakeSetupScript&) = delete;

    // The env argument: the fakes first on PATH, the script directory, and `extra`.
    json::Json env(json::Json extra = json::Json::object()) const {
        extra["PATH"] = path_with_fakes();
        extra["HUB_FAKE_SCRIPTS"] = dir_.string();
        return extra;
    }

private:
    fs::path dir_;
};

struct Line {
    std::string level;
    std::string text;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* os) { *os << line.level << ": " << line.text; }

// The events of one uv run as lines; every event must carry the run's name.
std::vector<Line> lines_of(const test_support::CallOutcome& outcome) {
    std::vector<Line> lines;
    for (const auto& event : outcome.events) {
        EXPECT_EQ(event.name, "install-progress:uv");
        const auto payload = json::Json::parse(event.payload_json);
        lines.push_back({payload.at("level"), payload.at("text")});
    }
    return lines;
}

const Line kStepLine{"step", "运行 " + std::string(HUB_RESOURCES_DIR) + "/uv/setup-uv.ps1"};

test_support::CallOutcome install_uv(const FakeSetupScript& script, json::Json extra_env = json::Json::object()) {
    return test_support::call_command("install_tool", {{"id", "uv"}, {"env", script.env(std::move(extra_env))}});
}

// How the two streams interleave is free, so each is checked in its own order: the lines
// whose texts the script wrote to standard error, and all others.
struct Streams {
    std::vector<Line> out;
    std::vector<Line> err;
};

Streams split_streams(const std::vector<Line>& lines, const std::vector<std::string>& stderr_texts) {
    Streams streams;
    for (const auto& line : lines) {
        const bool from_stderr = std::find(stderr_texts.begin(), stderr_texts.end(), line.text) != stderr_texts.end();
        (from_stderr ? streams.err : streams.out).push_back(line);
    }
    return streams;
}

TEST(InstallTool, ClassifiesEveryStandardOutputLineBetweenStepAndExitLines) {
    const FakeSetupScript script(
        "printf '  [OK] done\\r\\n'\n"
        "printf '[ok] lower\\n[X]\\n[OK\\n[*]go\\n[*\\n\\n'\n"
        "printf '\\343\\200\\200[!] ideographic\\n'\n"
        "printf '\\357\\273\\277[OK] bom\\n'\n"
        "printf 'a\\rb\\n'\n"
        "printf 'tail'\n");
    const auto outcome = install_uv(script);
    ASSERT_TRUE(outcome.answer);
    EXPECT_TRUE(outcome.answer->ok);
    EXPECT_EQ(outcome.answer->json_text, "0");
    EXPECT_EQ(outcome.answers, 1);
    EXPECT_THAT(lines_of(outcome), ElementsAreArray(std::vector<Line>{
                                       kStepLine,
                                       {"ok", "  [OK] done"},
                                       {"info", "[ok] lower"},
                                       {"err", "[X]"},
                                       {"info", "[OK"},
                                       {"step", "[*]go"},
                                       {"info", "[*"},
                                       {"info", ""},
                                       {"warn", "\u3000[!] ideographic"},
                                       {"info", "\ufeff[OK] bom"},
                                       {"info", "a\rb"},
                                       {"info", "tail"},
                                       {"ok", "exit code: 0"},
                                   }));
}

TEST(InstallTool, StandardErrorLinesAreErrorsInTheirOwnOrder) {
    const FakeSetupScript script("echo '[OK] not a success' >&2; echo out1; echo e2 >&2; echo out2\n");
    const auto streams = split_streams(lines_of(install_uv(script)), {"[OK] not a success", "e2"});
    EXPECT_THAT(streams.err, ElementsAreArray(std::vector<Line>{{"err", "[OK] not a success"}, {"err", "e2"}}));
    EXPECT_THAT(streams.out,
                ElementsAreArray(std::vector<Line>{kStepLine, {"info", "out1"}, {"info", "out2"}, {"ok", "exit code: 0"}}));
}

// A legacy code page line ends standard output's events, yet the pipe is still read (the
// script writes a mebibyte after it), and standard error and the exit line go on.
TEST(InstallTool, InvalidLineStopsOnlyItsOwnStream) {
    const FakeSetupScript script(
        "printf 'first\\n\\310\\375\\262\\273\\n'\n"
        "head -c 1048576 /dev/zero\n"
        "printf 'later\\n'\n"
        "echo e1 >&2; echo e2 >&2\n"
        "exit 3\n");
    const auto outcome = install_uv(script);
    ASSERT_TRUE(outcome.answer);
    EXPECT_EQ(outcome.answer->json_text, "3");
    const auto streams = split_streams(lines_of(outcome), {"e1", "e2"});
    EXPECT_THAT(streams.out, ElementsAreArray(std::vector<Line>{kStepLine, {"info", "first"}, {"err", "exit code: 3"}}));
    EXPECT_THAT(streams.err, ElementsAreArray(std::vector<Line>{{"err", "e1"}, {"err", "e2"}}));
}

TEST(InstallTool, AnyExitCodeIsASuccessfulAnswer) {
    const std::tuple<std::string, std::string, Line> cases[] = {
        {"exit 0", "0", {"ok", "exit code: 0"}},
        {"exit 1", "1", {"err", "exit code: 1"}},
        {"exit 255", "255", {"err", "exit code: 255"}},
    };
    for (const auto& [body, answer, exit_line] : cases) {
        const FakeSetupScript script(body + "\n");
        const auto outcome = install_uv(script);
        ASSERT_TRUE(outcome.answer) << body;
        EXPECT_TRUE(outcome.answer->ok) << body;
        EXPECT_EQ(outcome.answer->json_text, answer);
        EXPECT_THAT(lines_of(outcome), ElementsAreArray(std::vector<Line>{kStepLine, exit_line}));
    }
}

// A child ended by a signal has no exit code of its own: the signal's number, negated.
TEST(InstallTool, EndBySignalGivesANegativeCode) {
    std::vector<Line> lines;
    const auto code = run_with_progress("echo before; kill -9 $$", {}, [&](const ProgressLine& line) {
        lines.push_back({std::string(progress_level_name(line.level)), std::string(line.text)});
    });
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, -9);
    EXPECT_THAT(lines, ElementsAreArray(std::vector<Line>{{"info", "before"}, {"err", "exit code: -9"}}));
}

TEST(InstallTool, EnvReachesTheScriptBesideTheApplicationEnvironment) {
    ASSERT_NE(std::getenv("HOME"), nullptr);
    const FakeSetupScript script("echo \"name=$GIT_USER_NAME\"; echo \"home=$HOME\"; echo \"empty=${HUB_EMPTY-unset}\"\n");
    const auto lines = lines_of(install_uv(script, {{"GIT_USER_NAME", "x"}, {"HUB_EMPTY", ""}}));
    EXPECT_THAT(lines, ElementsAreArray(std::vector<Line>{kStepLine,
                                                          {"info", "name=x"},
                                                          {"info", std::string("home=") + std::getenv("HOME")},
                                                          {"info", "empty="},
                                                          {"ok", "exit code: 0"}}));
}

// Several MiB on standard error while standard output carries a line: neither pipe stalls.
// 3 MiB without a line feed on standard error: the stream never stalls, and the line comes
// in pieces of the 1 MiB cap, nothing lost.
TEST(InstallTool, FloodOnStandardErrorDoesNotStall) {
    const FakeSetupScript script(
        "echo before\n"
        "head -c 3145728 /dev/zero | tr '\\000' e >&2\n"
        "echo after\n");
    const auto outcome = install_uv(script);
    ASSERT_TRUE(outcome.answer);
    EXPECT_EQ(outcome.answer->json_text, "0");
    const std::string piece(1 << 20, 'e');
    const auto streams = split_streams(lines_of(outcome), {piece});
    EXPECT_THAT(streams.out,
                ElementsAreArray(std::vector<Line>{kStepLine, {"info", "before"}, {"info", "after"}, {"ok", "exit code: 0"}}));
    EXPECT_THAT(streams.err, ElementsAreArray(std::vector<Line>(3, {"err", piece})));
}

// A script path holding blanks and characters special to the interpreter reaches PowerShell
// as one argument.
TEST(InstallTool, ScriptPathWithBlanksReachesPowerShellWhole) {
    const FakeSetupScript scratch("");
    const fs::path script = fs::path(scratch.env()["HUB_FAKE_SCRIPTS"].get<std::string>()) / "Program Files & 'x'" / "setup.ps1";
    fs::create_directories(script.parent_path());
    std::ofstream(script, std::ios::binary) << "echo \"[OK] $0\"\n";
    std::vector<std::string> lines;
    const auto code = run_with_progress(setup_command_line(script.string()), {{"PATH", path_with_fakes()}},
                                        [&](const ProgressLine& line) { lines.push_back(std::string(line.text)); });
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 0);
    EXPECT_THAT(lines, ElementsAreArray(std::vector<std::string>{"[OK] " + script.string(), "exit code: 0"}));
}

TEST(InstallTool, UnknownIdIsRejectedWithoutEvents) {
    for (const std::string id : {"nope", "UV", " uv", "uv "}) {
        const auto outcome = test_support::call_command("install_tool", {{"id", id}});
        ASSERT_TRUE(outcome.answer);
        EXPECT_FALSE(outcome.answer->ok);
        EXPECT_EQ(outcome.answer->json_text, json::quote("工具不存在: " + id));
        EXPECT_TRUE(outcome.events.empty());
    }
}

TEST(InstallTool, StartFailureComesAfterTheStepLine) {
    const FakeSetupScript script("echo never\n");
    const auto outcome = install_uv(script, {{std::string("BAD\0NAME", 8), "x"}});
    ASSERT_TRUE(outcome.answer);
    EXPECT_FALSE(outcome.answer->ok);
    EXPECT_EQ(outcome.answer->json_text, json::quote("spawn 失败: Invalid argument (os error 22)"));
    EXPECT_THAT(lines_of(outcome), ElementsAreArray({kStepLine}));
}

// Through the built hub-invoke, with the checked-in fixture script.
TEST(InstallTool, HubInvokePrintsEveryEventThenTheCode) {
    const auto run = test_support::run_hub_invoke(
        {"install_tool", R"({"id":"uv"})"},
        {{"PATH", path_with_fakes()}, {"HUB_FAKE_SCRIPTS", kFixtures + "/scripts"}});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output,
              "event install-progress:uv {\"level\":\"step\",\"text\":\"运行 " + std::string(HUB_RESOURCES_DIR) + "/uv/setup-uv.ps1" +
                  "\"}\n"
                  "event install-progress:uv {\"level\":\"step\",\"text\":\"[*] 下载 uv\"}\n"
                  "event install-progress:uv {\"level\":\"ok\",\"text\":\"[OK] uv 已安装\"}\n"
                  "event install-progress:uv {\"level\":\"warn\",\"text\":\"[!] 新开终端后 PATH 才生效\"}\n"
                  "event install-progress:uv {\"level\":\"info\",\"text\":\"plain line\"}\n"
                  "event install-progress:uv {\"level\":\"ok\",\"text\":\"exit code: 0\"}\n"
                  "ok 0\n");
}

}  // namespace
}  // namespace hub
