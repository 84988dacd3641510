#include "platform/windows_command_line.hpp"

namespace hub::platform {

std::string interpreter_command_line(std::string_view line) {
    std::string command = "\"cmd\" /s /c \"";
    command += line;
    command += '"';
    return command;
}

}  // namespace hub::platform
