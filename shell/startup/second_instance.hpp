#pragma once

#include <string>
#include <vector>

#include "core/host_app.hpp"
#include "plugins/deep_link.hpp"

namespace hub::shell {

// What the running instance does with a later launch: its window "main" comes forward and
// the launch's link, if it has one, goes to the page as a start-up link would.
void on_second_instance(HostApp& app, DeepLinkPlugin& links, std::vector<std::string> arguments,
                        std::string working_directory);

}  // namespace hub::shell
