// How fast the installer's line path goes: a child writes 4,000,000 short tagged lines,
// which are read, split, checked, classified, serialized and emitted to a counting sink.
// The floor is a bare loop that reads the same bytes from a pipe and only finds the line
// feeds. Each round runs both, one right after the other (which goes first alternates),
// and takes their ratio there, so a busy moment of a shared machine hits both sides of one
// ratio; the medians over the rounds are printed.
//
//   build/bench/install_lines_bench [rounds]     (default 9)

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <string>

#include "commands/progress_events.hpp"
#include "engine/install/installer.hpp"

namespace {

constexpr long kLines = 4'000'000;
// Four tagged lines over and over, cut at exactly kLines lines.
const std::string kProducer =
    "yes '[*] step one\n[OK] done well\n[!] look here\nplain output text' | head -n " + std::to_string(kLines);

using Clock = std::chrono::steady_clock;

class CountingEmitter final : public hub::EventEmitter {
public:
    hub::Status emit(std::string_view, std::string payload_json) override {
        ++events;
        bytes += payload_json.size();
        return {};
    }
    long events = 0;
    std::size_t bytes = 0;
};

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lines per second through install_tool's path after the step line.
double installer_rate() {
    auto emitter = std::make_shared<CountingEmitter>();
    const std::shared_ptr<hub::EventEmitter> events = emitter;
    const auto event = hub::CheckedEventName::check(hub::progress_event_name("uv"));
    if (!event) std::exit(1);
    const auto start = Clock::now();
    const auto code = hub::run_with_progress(kProducer, {}, [&](const hub::ProgressLine& line) {
        (void)hub::emit_progress(events, *event, line);
    });
    const double elapsed = seconds_since(start);
    // The exit line is one event more than the child's lines.
    if (!code || *code != 0 || emitter->events != kLines + 1) {
        std::fprintf(stderr, "installer path went wrong: %ld events\n", emitter->events);
        std::exit(1);
    }
    return static_cast<double>(kLines) / elapsed;
}

// Lines per second for reading the same bytes and finding the line feeds, nothing more.
double floor_rate() {
    const auto start = Clock::now();
    FILE* pipe = popen(kProducer.c_str(), "r");
    if (!pipe) std::exit(1);
    char buffer[8192];
    long lines = 0;
    for (;;) {
        const ssize_t n = read(fileno(pipe), buffer, sizeof buffer);
        if (n <= 0) break;
        for (const char* p = buffer; (p = static_cast<const char*>(std::memchr(p, '\n', buffer + n - p))); ++p) ++lines;
    }
    pclose(pipe);
    const double elapsed = seconds_since(start);
    if (lines != kLines) {
        std::fprintf(stderr, "floor loop went wrong: %ld lines\n", lines);
        std::exit(1);
    }
    return static_cast<double>(kLines) / elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<double> installer, floor, ratio;
    for (int i = 0; i < rounds; ++i) {
        double hub_rate = 0;
        double floor_rate_now = 0;
        if (i % 2 == 0) {
            floor_rate_now = floor_rate();
            hub_rate = installer_rate();
        } else {
            hub_rate = installer_rate();
            floor_rate_now = floor_rate();
        }
        installer.push_back(hub_rate);
        floor.push_back(floor_rate_now);
        ratio.push_back(hub_rate / floor_rate_now);
        std::printf("round %d: installer %.0f, floor %.0f lines/s, ratio %.2f\n", i + 1, hub_rate, floor_rate_now,
                    ratio.back());
    }
    const auto [low, high] = std::minmax_element(ratio.begin(), ratio.end());
    std::printf("installer line path: %.0f lines/s (median of %d rounds)\n", median(installer), rounds);
    std::printf("read and split only: %.0f lines/s (median)\n", median(floor));
    std::printf("ratio (installer / floor), median of the rounds' ratios: %.2f (rounds %.2f to %.2f)\n", median(ratio),
                *low, *high);
    return 0;
}
