// Payload bytes to the dispatcher, as the host hands them over: JSON when they parse, raw
// bytes otherwise. Every command that runs inside the call is answered exactly once, with
// JSON text.
//
// Input: one byte that picks the command, then the payload. The commands run against a
// scratch profile and temporary directory; the path arguments of the settings commands
// are kept inside that profile, so no input reaches any other file. The commands that
// start child processes or go to the network are left out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatch.hpp"
#include "fuzz_check.hpp"

namespace {

using hub::json::Json;

constexpr std::array<std::string_view, 12> kCommands{
    "list_tools",     "write_config",  "read_current_config", "list_backups",
    "restore_backup", "save_config",   "delete_config",       "list_configs",
    "read_guide",     "install_log_path", "read_install_log", "delete_install_log",
};

class Ignore final : public hub::EventEmitter {
public:
    hub::Status emit(std::string_view, std::string) override { return {}; }
};

// A path argument becomes a file name under the scratch profile.
void keep_inside_profile(Json& payload, const char* key) {
    if (!payload.is_object()) return;
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_string()) return;
    std::string name = it->get<std::string>();
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '_';
    }
    *it = "%USERPROFILE%/p-" + name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/hub-fuzz-commands-XXXXXX";
    const char* scratch = mkdtemp(pattern.data());
    if (!scratch) return 1;
    const std::string temp = std::string(scratch) + "/tmp";
    std::filesystem::create_directories(temp);
    setenv("HOME", scratch, 1);
    setenv("USERPROFILE", scratch, 1);
    setenv("TEMP", temp.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hub;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    Payload payload;
    if (auto value = json::parse_strict(bytes)) {
        keep_inside_profile(*value, "target");
        keep_inside_profile(*value, "bakPath");
        payload = std::move(*value);
    } else {
        payload = RawBytes{{bytes.begin(), bytes.end()}};
    }

    int answers = 0;
    Answer last;
    CommandCall call{std::string(kCommands[data[0] % kCommands.size()]), std::move(payload),
                     Responder([&](Answer answer) {
                         ++answers;
                         last = std::move(answer);
                     }),
                     std::make_shared<Ignore>()};
    fuzz::require(dispatch_command(std::move(call)), "every listed command is handled");
    fuzz::require(answers == 1, "the call is answered exactly once, inside the call");
    fuzz::require(json::parse_strict(last.json_text).ok(), "the answer is JSON text");
    return 0;
}
