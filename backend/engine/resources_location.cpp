/*
 * Gives the directory named by the HUB_RESOURCES_DIR macro, set when the program is built.
 */
#include "engine/resources_location.hpp"

namespace hub {

std::string_view resources_directory() { return HUB_RESOURCES_DIR; }

}  // namespace hub
