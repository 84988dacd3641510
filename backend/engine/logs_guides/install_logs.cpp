/*
 * Maps the two tools that have install logs, pi and claude-code, to fixed file names in the
 * temporary directory; the other functions give that path as text, read it, or remove it. Each of
 * them goes through install_log_file, so an unknown tool or a missing temporary directory gives
 * nullopt or a failure before any file is touched.
 */
#include "engine/logs_guides/install_logs.hpp"

#include "engine/file_text.hpp"
#include "engine/user_environment.hpp"
#include "platform/file_store.hpp"
#include "platform/user_locations.hpp"

namespace hub {

std::optional<std::filesystem::path> install_log_file(std::string_view tool) {
    const auto temp = temporary_directory_text();
    if (!temp) return std::nullopt;
    if (tool == "pi") return platform::join_directory_and_name(*temp, "mirecastle-hub-pi-install.log");
    if (tool == "claude-code") return platform::join_directory_and_name(*temp, "mirecastle-hub-claude-code-install.log");
    return std::nullopt;
}

std::optional<std::string> install_log_path(std::string_view tool) {
    const auto file = install_log_file(tool);
    if (!file) return std::nullopt;
    return path_text(*file);
}

std::optional<std::string> read_install_log(std::string_view tool) {
    const auto file = install_log_file(tool);
    if (!file) return std::nullopt;
    auto text = read_text_file(*file);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

Status delete_install_log(std::string_view tool) {
    const auto file = install_log_file(tool);
    if (!file) return fail("未知工具");
    // Checked first, so a log that was never written, or is already gone, counts as deleted.
    if (!path_exists(*file)) return {};
    if (auto removed = platform::remove_file(*file); !removed) return fail("删日志失败: " + removed.error());
    return {};
}

}  // namespace hub
