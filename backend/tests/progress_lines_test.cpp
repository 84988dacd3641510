/*
 * Tests how raw program output becomes progress events. classify_output_line picks a level from a
 * tag at the start of a line. LineReader cuts pipe chunks into lines that are valid UTF-8 and no
 * longer than a cap. progress_line_json writes a line as compact JSON, and emit_progress sends
 * that JSON under an event name it checks first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/progress_events.hpp"
#include "engine/install/line_reader.hpp"
#include "engine/install/progress_line.hpp"
#include "support/call_harness.hpp"

namespace hub {
namespace {

using ::testing::ElementsAreArray;

TEST(ClassifyOutputLine, TagAfterLeadingWhiteSpaceDecides) {
    // The tag must match exactly, upper case included, and may follow any Unicode white space,
    // such as an ideographic space, a no-break space or a line separator. A byte-order mark does
    // not count, and a line without a tag is info.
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

// The reader is taken by value, so each case starts fresh. finish hands on the last line when the
// stream ends without a line feed.
void expect_lines(const ReaderCase& c, LineReader reader) {
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    for (const auto& chunk : c.chunks) reader.feed(chunk, collect);
    reader.finish(collect);
    EXPECT_THAT(lines, ElementsAreArray(c.lines)) << c.name;
    EXPECT_EQ(reader.stopped(), c.stopped) << c.name;
}

TEST(LineReader, SplitsChunksIntoLines) {
    // Only the one carriage return right before a line feed is dropped. The first line that is not
    // valid UTF-8 stops the stream: neither it nor any later line is delivered.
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
    for (const auto& c : cases) expect_lines(c, LineReader());
}

TEST(LineReader, ReadErrorDropsThePendingLineAndEverythingAfter) {
    LineReader reader;
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    reader.feed("one\npart", collect);
    // stop stands for a read error: the pending part is discarded, and later feeds deliver
    // nothing, even after finish.
    reader.stop();
    reader.feed("ial\ntwo\n", collect);
    reader.finish(collect);
    EXPECT_THAT(lines, ElementsAreArray({"one"}));
}

// With a cap of 4 bytes: a longer line comes in pieces, never cut inside a character, and a
// carriage return before the line feed still belongs to the line end.
TEST(LineReader, LinesLongerThanTheCapComeInPieces) {
    // A piece of exactly the cap is held until the next byte shows whether a line feed follows, so
    // abcd and a line feed give one line. A carriage return after a full piece is kept as a
    // possible line end; when x comes instead, it opens the next piece as \rx. ab plus a
    // three-byte character would be five bytes, so that piece ends at ab.
    const ReaderCase cases[] = {
        {"exactly the cap", {"abcd\n"}, {"abcd"}, false},
        {"one byte more", {"abcde\n"}, {"abcd", "e"}, false},
        {"cap plus crlf", {"abcd\r", "\n"}, {"abcd"}, false},
        {"cap plus cr then more", {"abcd\r", "x\n"}, {"abcd", "\rx"}, false},
        {"cut before a character", {"ab\xe4\xb8\xad\n"}, {"ab", "\xe4\xb8\xad"}, false},
        {"four-byte character", {"a\xf0\x9f\x98\x80" "b\n"}, {"a", "\xf0\x9f\x98\x80", "b"}, false},
        {"last line without lf", {"abcdefghij"}, {"abcd", "efgh", "ij"}, false},
        {"byte by byte", {"a", "b", "c", "d", "e", "f", "\n"}, {"abcd", "ef"}, false},
        {"invalid piece stops the stream", {"abcd\xff\nlater\n"}, {"abcd"}, true},
    };
    for (const auto& c : cases) expect_lines(c, LineReader(4));
}

// An endless line is handed on piece by piece as it arrives: what is held back never
// exceeds the cap and the carriage return kept for the line end.
TEST(LineReader, AnEndlessLineIsNeverHeldWhole) {
    LineReader reader;
    std::size_t delivered = 0;
    std::size_t pieces = 0;
    const std::string chunk(8192, 'z');
    std::size_t fed = 0;
    for (int i = 0; i < 1000; ++i) {
        reader.feed(chunk, [&](std::string_view piece) {
            // Every piece is a full cap, since single ASCII bytes never force an early cut.
            EXPECT_EQ(piece.size(), LineReader::kMaxLineBytes);
            delivered += piece.size();
            ++pieces;
        });
        fed += chunk.size();
        // No more than the cap plus one byte is ever held back.
        ASSERT_LE(fed - delivered, LineReader::kMaxLineBytes + 1);
    }
    // When the fed bytes end exactly on a piece boundary, the last full piece is still held, since
    // a line feed could follow it. That case counts one piece fewer.
    EXPECT_EQ(pieces, fed / LineReader::kMaxLineBytes - (fed % LineReader::kMaxLineBytes == 0 ? 1 : 0));
}

TEST(ProgressLine, JsonIsCompactWithLevelFirst) {
    // There are no blanks between tokens. Non-ASCII text stays raw UTF-8, while quote, backslash
    // and tab are escaped.
    EXPECT_EQ(progress_line_json({ProgressLevel::ok, "exit code: 0"}), R"({"level":"ok","text":"exit code: 0"})");
    EXPECT_EQ(progress_line_json({ProgressLevel::warn, "\u3000[!] 注意 \"q\" \\ \t"}),
              "{\"level\":\"warn\",\"text\":\"\u3000[!] 注意 \\\"q\\\" \\\\ \\t\"}");
}

TEST(EmitProgress, ChecksTheNameThenDeliversTheJson) {
    auto emitter = std::make_shared<test_support::RecordingEmitter>();
    const std::shared_ptr<EventEmitter> sink = emitter;
    const ProgressLine line{ProgressLevel::step, "[*] go"};
    EXPECT_TRUE(emit_progress(sink, progress_event_name("uv"), line));
    // A name with a blank, an empty name or a null sink is refused with false and nothing is
    // recorded, as the count of two events below shows.
    EXPECT_FALSE(emit_progress(sink, "install-progress:bad id", line));
    EXPECT_FALSE(emit_progress(sink, "", line));
    EXPECT_FALSE(emit_progress(nullptr, progress_event_name("uv"), line));
    // A run checks its name once and then sends every line under it.
    EXPECT_FALSE(CheckedEventName::check("install-progress:bad id"));
    const auto checked = CheckedEventName::check(progress_event_name("git"));
    ASSERT_TRUE(checked);
    EXPECT_TRUE(emit_progress(sink, *checked, line));
    const auto events = emitter->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "install-progress:uv");
    EXPECT_EQ(events[0].payload_json, R"({"level":"step","text":"[*] go"})");
    EXPECT_EQ(events[1].name, "install-progress:git");
}

}  // namespace
}  // namespace hub
