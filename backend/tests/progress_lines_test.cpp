#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/progress_events.hpp"
#include "engine/line_reader.hpp"
#include "engine/progress_line.hpp"
#include "support/call_harness.hpp"

namespace hub {
namespace {

using ::testing::ElementsAreArray;

TEST(ClassifyOutputLine, TagAfterLeadingWhiteSpaceDecides) {
    const std::pair<std::string, ProgressLevel> cases[] = {
        {"  [OK] done", ProgressLevel::ok},
        {"[OK]", ProgressLevel::ok},
        {"[ok] lower case", ProgressLevel::info},
        {"[x] lower case", ProgressLevel::info},
        {"[X]", ProgressLevel::err},
        {"[X] failed", ProgressLevel::err},
        {"[OK", ProgressLevel::info},
        {"[*]letter", ProgressLevel::step},
        {"[*", ProgressLevel::info},
        {"[!] careful", ProgressLevel::warn},
        {"[ !] careful", ProgressLevel::info},
        {"", ProgressLevel::info},
        {"\t\v\f [*] tabs", ProgressLevel::step},
        {"\u3000[!] ideographic space", ProgressLevel::warn},
        {"\u00a0\u2028[X] nbsp and line separator", ProgressLevel::err},
        {"\ufeff[OK] byte-order mark is not white space", ProgressLevel::info},
        {"plain text", ProgressLevel::info},
    };
    for (const auto& [line, level] : cases) {
        EXPECT_EQ(progress_level_name(classify_output_line(line)), progress_level_name(level)) << line;
    }
}

// Chunks as they arrive from the pipe, the lines they give, and whether the stream's lines
// have stopped.
struct ReaderCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    bool stopped;
};

TEST(LineReader, SplitsChunksIntoLines) {
    const ReaderCase cases[] = {
        {"crlf", {"  [OK] x\r\n"}, {"  [OK] x"}, false},
        {"only one cr removed", {"a\r\r\n"}, {"a\r"}, false},
        {"lone cr stays", {"a\rb\n"}, {"a\rb"}, false},
        {"last line without lf keeps its cr", {"x\ntail\r"}, {"x", "tail\r"}, false},
        {"no extra line after the final lf", {"a\n"}, {"a"}, false},
        {"empty lines", {"\n\r\n\nz"}, {"", "", "", "z"}, false},
        {"empty stream", {}, {}, false},
        {"line across chunks", {"ab", "c", "d\nef", "\n"}, {"abcd", "ef"}, false},
        {"crlf across chunks", {"a\r", "\nb"}, {"a", "b"}, false},
        {"character across chunks", {"\xe4\xb8", "\xad\n"}, {"\xe4\xb8\xad"}, false},
        {"invalid line stops the stream", {"good\n\xff\xfe\nlater\n"}, {"good"}, true},
        {"invalid last line", {"good\nbad\xc3"}, {"good"}, true},
        {"surrogate is not utf-8", {"\xed\xa0\x80\nlater\n"}, {}, true},
    };
    for (const auto& c : cases) {
        LineReader reader;
        std::vector<std::string> lines;
        const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
        for (const auto& chunk : c.chunks) reader.feed(chunk, collect);
        reader.finish(collect);
        EXPECT_THAT(lines, ElementsAreArray(c.lines)) << c.name;
        EXPECT_EQ(reader.stopped(), c.stopped) << c.name;
    }
}

TEST(LineReader, ReadErrorDropsThePendingLineAndEverythingAfter) {
    LineReader reader;
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    reader.feed("one\npart", collect);
    reader.stop();
    reader.feed("ial\ntwo\n", collect);
    reader.finish(collect);
    EXPECT_THAT(lines, ElementsAreArray({"one"}));
}

TEST(ProgressLine, JsonIsCompactWithLevelFirst) {
    EXPECT_EQ(progress_line_json({ProgressLevel::ok, "exit code: 0"}), R"({"level":"ok","text":"exit code: 0"})");
    EXPECT_EQ(progress_line_json({ProgressLevel::warn, "\u3000[!] 注意 \"q\" \\ \t"}),
              "{\"level\":\"warn\",\"text\":\"\u3000[!] 注意 \\\"q\\\" \\\\ \\t\"}");
}

TEST(EmitProgress, ChecksTheNameThenDeliversTheJson) {
    auto emitter = std::make_shared<testing::RecordingEmitter>();
    const AppHandle app = emitter;
    const ProgressLine line{ProgressLevel::step, "[*] go"};
    EXPECT_TRUE(emit_progress(app, progress_event_name("uv"), line));
    EXPECT_FALSE(emit_progress(app, "install-progress:bad id", line));
    EXPECT_FALSE(emit_progress(app, "", line));
    EXPECT_FALSE(emit_progress(nullptr, progress_event_name("uv"), line));
    // A run checks its name once and then sends every line under it.
    EXPECT_FALSE(CheckedEventName::check("install-progress:bad id"));
    const auto checked = CheckedEventName::check(progress_event_name("git"));
    ASSERT_TRUE(checked);
    EXPECT_TRUE(emit_progress(app, *checked, line));
    const auto events = emitter->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "install-progress:uv");
    EXPECT_EQ(events[0].payload_json, R"({"level":"step","text":"[*] go"})");
    EXPECT_EQ(events[1].name, "install-progress:git");
}

}  // namespace
}  // namespace hub
