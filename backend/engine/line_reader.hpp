#pragma once
// Splits one output stream of a child into lines as its bytes arrive.

#include <cstring>
#include <string>
#include <string_view>

#include "common/unicode_text.hpp"

namespace hub {

// A line ends at a line feed, which is removed together with one carriage return right
// before it; a lone carriage return stays in the text. The last line is delivered without a
// line feed too, then nothing is removed. A line is held whole until its end, whatever its
// length. The first line that is not UTF-8 ends the stream's lines: later bytes are taken
// and dropped, so the pipe can still be drained.
class LineReader {
public:
    // Calls on_line(std::string_view) for each line completed by `bytes`.
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine&& on_line) {
        while (!stopped_ && !bytes.empty()) {
            const void* found = std::memchr(bytes.data(), '\n', bytes.size());
            if (!found) {
                pending_.append(bytes);
                return;
            }
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
            std::string_view line = bytes.substr(0, end);
            if (!pending_.empty()) {
                pending_.append(line);
                line = pending_;
            }
            if (line.ends_with('\r')) line.remove_suffix(1);
            deliver(line, on_line);
            pending_.clear();
            bytes.remove_prefix(end + 1);
        }
    }

    // The stream has ended: delivers a last line that had no line feed.
    template <typename OnLine>
    void finish(OnLine&& on_line) {
        if (!stopped_ && !pending_.empty()) deliver(pending_, on_line);
        pending_.clear();
    }

    // A read error: no further line of this stream is delivered.
    void stop() {
        stopped_ = true;
        pending_.clear();
    }

    bool stopped() const { return stopped_; }

private:
    template <typename OnLine>
    void deliver(std::string_view line, OnLine& on_line) {
        if (!text::is_valid_utf8(line)) return stop();
        on_line(line);
    }

    std::string pending_;
    bool stopped_ = false;
};

}  // namespace hub
