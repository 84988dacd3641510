#pragma once
// The default window icon: 32 by 32 pixels, 8-bit RGBA, rows top to bottom.

#include <array>
#include <cstdint>

namespace hub::shell {

inline constexpr int kWindowIconSize = 32;

struct WindowIcon {
    int width = kWindowIconSize;
    int height = kWindowIconSize;
    std::array<std::uint8_t, kWindowIconSize * kWindowIconSize * 4> rgba{};
};

// Drawn from a few shapes so that no image file is needed: a rounded tile with a
// castle outline.
WindowIcon default_window_icon();

}  // namespace hub::shell
