// hub-invoke: calls one backend command without the window, printing its events and answer.
//
//   hub-invoke COMMAND [PAYLOAD]        PAYLOAD is one JSON text, {} when omitted
//   hub-invoke COMMAND --raw PAYLOAD    PAYLOAD goes to the command as raw bytes
//
// Output, UTF-8: one line "event <name> <payload>" per event as it happens, then
// "ok <answer>" (exit 0) or "err <rejection>" (exit 1). An unknown command prints
// "unhandled <command>" and exits 2; a usage error exits 64.

#include <cstdio>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatch.hpp"
#include "common/json_text.hpp"
#include "platform/program_entry.hpp"

namespace {

std::mutex output_mutex;

void print_line(const std::string& line) {
    std::lock_guard lock(output_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PrintingEmitter final : public hub::EventEmitter {
public:
    hub::Status emit(std::string_view event, std::string payload_json) override {
        print_line("event " + std::string(event) + " " + payload_json);
        return {};
    }
};

int usage(const char* message) {
    std::cerr << "hub-invoke: " << message << "\n"
              << "usage: hub-invoke COMMAND [PAYLOAD]\n"
              << "       hub-invoke COMMAND --raw PAYLOAD\n";
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    hub::platform::use_binary_standard_streams();
    const std::vector<std::string> args = hub::platform::program_arguments(argc, argv);
    if (args.size() < 2) return usage("missing command");
    const std::string command = args[1];

    hub::Payload payload = hub::json::Json::object();
    if (args.size() == 4 && args[2] == "--raw") {
        const std::string_view raw = args[3];
        payload = hub::RawBytes{{raw.begin(), raw.end()}};
    } else if (args.size() == 3) {
        auto parsed = hub::json::parse_strict(args[2]);
        if (!parsed) return usage(("the payload is not one JSON text: " + parsed.error()).c_str());
        payload = std::move(*parsed);
    } else if (args.size() != 2) {
        return usage("too many arguments");
    }

    std::promise<hub::Answer> answered;
    auto answer = answered.get_future();
    hub::CommandCall call{
        command,
        std::move(payload),
        hub::Responder([&answered](hub::Answer a) { answered.set_value(std::move(a)); }),
        std::make_shared<PrintingEmitter>(),
    };

    if (!hub::dispatch_command(std::move(call))) {
        print_line("unhandled " + command);
        return 2;
    }
    const hub::Answer result = answer.get();
    print_line((result.ok ? "ok " : "err ") + result.json_text);
    return result.ok ? 0 : 1;
}
