// The progress line path on arbitrary output: the line reader gives the same lines
// whatever chunks the bytes arrive in, and each line becomes an event payload that reads
// back with its text unchanged.
//
// Input: one byte that seeds the chunk sizes, then the child's output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_text.hpp"
#include "engine/line_reader.hpp"
#include "engine/progress_line.hpp"
#include "fuzz_check.hpp"

namespace {

struct Lines {
    std::vector<std::string> lines;
    bool stopped = false;
};

Lines read_in_chunks(std::string_view output, std::uint8_t seed) {
    Lines out;
    hub::LineReader reader;
    auto collect = [&](std::string_view line) { out.lines.emplace_back(line); };
    std::uint32_t state = seed + 1u;
    while (!output.empty()) {
        state = state * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(output.size(), 1 + (state >> 16) % 64);
        reader.feed(output.substr(0, chunk), collect);
        output.remove_prefix(chunk);
    }
    reader.finish(collect);
    out.stopped = reader.stopped();
    return out;
}

Lines read_whole(std::string_view output) {
    Lines out;
    hub::LineReader reader;
    auto collect = [&](std::string_view line) { out.lines.emplace_back(line); };
    reader.feed(output, collect);
    reader.finish(collect);
    out.stopped = reader.stopped();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hub;
    if (size == 0) return 0;
    const std::string_view output(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Lines whole = read_whole(output);
    const Lines chunked = read_in_chunks(output, data[0]);
    fuzz::require(chunked.lines == whole.lines, "chunking does not change the lines");
    fuzz::require(chunked.stopped == whole.stopped, "chunking does not change where the lines stop");

    for (const std::string& line : whole.lines) {
        const ProgressLine progress{classify_output_line(line), line};
        auto payload = json::parse_strict(progress_line_json(progress));
        fuzz::require(payload.ok() && payload->is_object(), "the event payload is a JSON object");
        fuzz::require((*payload)["text"] == line, "the event carries the line unchanged");
        fuzz::require((*payload)["level"] == progress_level_name(progress.level), "the event carries the level");
    }
    return 0;
}
