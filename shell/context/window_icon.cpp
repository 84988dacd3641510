/*
 * Copies the generated brand pixels into a fresh 32-by-32 RGBA icon.
 */
#include "context/window_icon.hpp"

namespace hub::shell {

WindowIcon default_window_icon() {
    WindowIcon icon;
    icon.rgba = kBrandWindowIconPixels;
    return icon;
}

}  // namespace hub::shell
