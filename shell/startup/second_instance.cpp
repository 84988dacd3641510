/*
 * Brings window "main" forward, then gives the later launch's arguments to the deep-link plugin;
 * the working directory is not used.
 */
#include "startup/second_instance.hpp"

namespace hub::shell {

void on_second_instance(HostApp& app, DeepLinkPlugin& links, std::vector<std::string> arguments,
                        std::string /*working_directory*/) {
    app.present_window("main");
    links.take_later_launch(app, arguments);
}

}  // namespace hub::shell
