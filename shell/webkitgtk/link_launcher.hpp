#pragma once
// Opens a link with the desktop's default handler for its scheme.

#include <string>

#include "commands/command_call.hpp"

namespace hub::shell {

// Answers `responder` with null once the handler has started, or with the reason it could not.
void open_with_default_handler(const std::string& url, Responder responder);

}  // namespace hub::shell
