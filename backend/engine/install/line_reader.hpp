#pragma once
// Splits one output stream of a child into lines as its bytes arrive.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace hub {

// A line ends at a line feed, which is removed together with one carriage return right
// before it; a lone carriage return stays in the text. The last line is delivered without a
// line feed too, then nothing is removed. A line longer than kMaxLineBytes is delivered in
// pieces of at most that many bytes, cut between characters, as soon as each is known to
// belong to the line, so a child that never ends its line cannot exhaust memory; nothing of
// it is dropped. The first line (or piece) that is not UTF-8 ends the stream's lines: later
// bytes are taken and dropped, so the pipe can still be drained.
class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    // Any cap of at least 4 bytes, the longest UTF-8 character.
    explicit LineReader(std::size_t max_line_bytes = kMaxLineBytes) : max_line_bytes_(max_line_bytes) {}

    // Calls on_line(std::string_view) for each line or piece completed by `bytes`.
    template <typename OnLine>
    void feed(std::string_view bytes, OnLine&& on_line) {
        while (!stopped_ && !bytes.empty()) {
            const void* found = std::memchr(bytes.data(), '\n', bytes.size());
            if (!found) {
                pending_.append(bytes);
                deliver_full_pieces(on_line);
                return;
            }
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
            std::string_view line = bytes.substr(0, end);
            if (!pending_.empty()) {
                pending_.append(line);
                line = pending_;
            }
            if (line.ends_with('\r')) line.remove_suffix(1);
            deliver_in_pieces(line, on_line);
            pending_.clear();
            bytes.remove_prefix(end + 1);
        }
    }

    // The stream has ended: delivers a last line that had no line feed.
    template <typename OnLine>
    void finish(OnLine&& on_line) {
        if (!stopped_ && !pending_.empty()) deliver_in_pieces(pending_, on_line);
        pending_.clear();
    }

    // A read error: no further line of this stream is delivered.
    void stop() {
        stopped_ = true;
        pending_.clear();
        pending_.shrink_to_fit();
    }

    bool stopped() const { return stopped_; }

private:
    // Where to cut a piece of at most the cap from `text`, which is longer: not inside a
    // UTF-8 sequence, so that valid text stays valid piece by piece.
    std::size_t cut_in(std::string_view text) const {
        const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
        std::size_t cut = max_line_bytes_;
        for (int back = 0; back < 3 && continues(cut); ++back) --cut;
        return continues(cut) ? max_line_bytes_ : cut;
    }

    // Sends the pieces of a pending line that the next bytes can no longer change: two
    // bytes past the cap are kept back, since a carriage return followed by the line feed
    // still belongs to the line's end.
    template <typename OnLine>
    void deliver_full_pieces(OnLine& on_line) {
        std::size_t from = 0;
        while (!stopped_ && pending_.size() - from > max_line_bytes_ + 1) {
            const std::string_view rest = std::string_view(pending_).substr(from);
            const std::size_t cut = cut_in(rest);
            deliver(rest.substr(0, cut), on_line);
            from += cut;
        }
        if (stopped_) return;
        pending_.erase(0, from);
    }

    template <typename OnLine>
    void deliver_in_pieces(std::string_view line, OnLine& on_line) {
        while (!stopped_ && line.size() > max_line_bytes_) {
            const std::size_t cut = cut_in(line);
            deliver(line.substr(0, cut), on_line);
            line.remove_prefix(cut);
        }
        if (!stopped_) deliver(line, on_line);
    }

    template <typename OnLine>
    void deliver(std::string_view line, OnLine& on_line) {
        if (!utf8::is_valid(line)) return stop();
        on_line(line);
    }

    std::size_t max_line_bytes_;
    std::string pending_;
    bool stopped_ = false;
};

}  // namespace hub
