#pragma once
// The install logs that the setup scripts of pi and claude-code write to the temporary
// directory. The application never writes them; it only finds, reads and removes them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result/result.hpp"

namespace hub {

// The log's path for `tool`; nullopt for a tool without a log or without a temporary
// directory.
std::optional<std::filesystem::path> install_log_file(std::string_view tool);

std::optional<std::string> install_log_path(std::string_view tool);
// The log's text; nullopt when it is missing, unreadable or not UTF-8.
std::optional<std::string> read_install_log(std::string_view tool);
// A missing log is no failure.
Status delete_install_log(std::string_view tool);

}  // namespace hub
