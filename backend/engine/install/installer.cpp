/*
 * Installs a catalogue tool by running its PowerShell setup script and streaming the script's
 * output as progress lines. install_tool resolves the script path, sends a step line and hands
 * over to run_with_progress. That function starts the child and pumps both output streams through
 * ProgressPump. It then waits for the exit and sends the exit line. ProgressPump keeps one
 * LineReader per stream, so partial lines never mix, and it classifies each finished line before
 * passing it on.
 */
#include "engine/install/installer.hpp"

#include <array>

#include "engine/catalogue/catalogue.hpp"
#include "engine/install/line_reader.hpp"
#include "engine/resources_location.hpp"
#include "platform/child_process.hpp"

namespace hub {

namespace {

using platform::OutputStream;
using platform::ReadOn;

// Hands each finished line of either stream to the sink as soon as it is complete.
class ProgressPump final : public platform::OutputSink {
public:
    // Only a reference is held, so the sink must outlive the pump; here the pump lives inside
    // run_with_progress.
    explicit ProgressPump(const ProgressSink& emit) : emit_(emit) {}

    ReadOn on_bytes(OutputStream stream, std::string_view bytes) override {
        reader(stream).feed(bytes, [&](std::string_view line) { send(stream, line); });
        return ReadOn::go_on;
    }

    // After a read error the stream's unfinished line is dropped; otherwise a last line without a
    // line feed is still sent.
    ReadOn on_end(OutputStream stream, const std::optional<std::string>& read_error) override {
        if (read_error) {
            reader(stream).stop();
        } else {
            reader(stream).finish([&](std::string_view line) { send(stream, line); });
        }
        return ReadOn::go_on;
    }

private:
    // The stream enum's value indexes readers_, so each stream keeps its own partial line.
    LineReader& reader(OutputStream stream) { return readers_[static_cast<int>(stream)]; }

    void send(OutputStream stream, std::string_view line) {
        const ProgressLevel level =
            stream == OutputStream::standard_error ? ProgressLevel::err : classify_output_line(line);
        emit_(ProgressLine{level, line});
    }

    const ProgressSink& emit_;
    std::array<LineReader, 2> readers_;
};

}  // namespace

std::string setup_script_path(std::string_view install_script) {
    std::string path(resources_directory());
    path += '/';
    path += install_script;
    return path;
}

std::string setup_command_line(std::string_view script_path) {
    // Quoted: a resources directory may hold blanks (C:\Program Files\...).
    return "powershell -NoProfile -ExecutionPolicy Bypass -File " + platform::quoted_for_interpreter(script_path);
}

Result<std::int32_t> run_with_progress(std::string_view command_line,
                                       const EnvMap& env,
                                       const ProgressSink& emit) {
    platform::ChildOptions options;
    // With input from the null device, a script that prompts reads end of input instead of
    // waiting.
    options.input = platform::ChildInput::null_device;
    for (const auto& [name, value] : env) options.extra_environment.push_back({name, value});

    auto started = platform::ChildProcess::start(command_line, options);
    if (!started) return fail("spawn 失败: " + started.error());
    platform::ChildProcess& child = *started;
    if (!child.has_standard_output()) return fail("无 stdout");

    ProgressPump pump(emit);
    // Returns only when both streams have ended, so every output line is sent before the exit
    // line.
    child.pump(pump);

    const auto exit_code = child.wait();
    if (!exit_code) return fail("wait 失败: " + exit_code.error());
    const std::string text = "exit code: " + std::to_string(*exit_code);
    // Exit 0 gives an ok line and any other code an err line, such as "exit code: 1". A nonzero
    // code is still returned as a success value.
    emit(ProgressLine{*exit_code == 0 ? ProgressLevel::ok : ProgressLevel::err, text});
    return *exit_code;
}

Result<std::int32_t> install_tool(std::string_view id, const EnvMap& env,
                                  const ProgressSink& emit) {
    const auto tool = find_tool(tool_catalogue(), id);
    if (!tool) return fail("工具不存在: " + std::string(id));
    if (!tool->install_script) return fail("该工具无安装脚本");

    const std::string script = setup_script_path(*tool->install_script);
    const std::string step = "运行 " + script;
    emit(ProgressLine{ProgressLevel::step, step});
    return run_with_progress(setup_command_line(script), env, emit);
}

}  // namespace hub
