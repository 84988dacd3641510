#pragma once
// Test helper: runs a line through platform::ChildProcess to its end, both streams whole.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/child_process.hpp"

namespace hub::test_support {

// Collects both streams whole.
class CollectingSink final : public platform::OutputSink {
public:
    platform::ReadOn on_bytes(platform::OutputStream stream, std::string_view bytes) override {
        text[static_cast<int>(stream)].append(bytes);
        return platform::ReadOn::go_on;
    }
    platform::ReadOn on_end(platform::OutputStream stream, const std::optional<std::string>& error) override {
        ended[static_cast<int>(stream)] = !error;
        return platform::ReadOn::go_on;
    }
    std::array<std::string, 2> text;
    std::array<bool, 2> ended{false, false};
};

struct Finished {
    std::string out;
    std::string err;
    std::int32_t code = 0;
};

// Expects the start, both streams to end without error and the exit to be read.
inline Finished run_to_end(const std::string& line, const platform::ChildOptions& options = {}) {
    auto started = platform::ChildProcess::start(line, options);
    EXPECT_TRUE(started) << started.error();
    if (!started) return {};
    CollectingSink sink;
    EXPECT_EQ(started->pump(sink), platform::PumpEnd::streams_ended);
    EXPECT_TRUE(sink.ended[0] && sink.ended[1]);
    const auto exit_code = started->wait();
    EXPECT_TRUE(exit_code) << exit_code.error();
    return {sink.text[0], sink.text[1], exit_code ? *exit_code : 0};
}

}  // namespace hub::test_support
