#pragma once
// The default window icon: 32 by 32 pixels, 8-bit RGBA, rows top to bottom.

#include <array>
#include <cstddef>
#include <cstdint>

namespace hub::shell {

inline constexpr int kWindowIconSize = 32;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSize * kWindowIconSize * 4;

struct WindowIcon {
    int width = kWindowIconSize;
    int height = kWindowIconSize;
    std::array<std::uint8_t, kWindowIconBytes> rgba{};
};

// The brand mark as the build rendered it for the program's own 32-pixel icon (generated
// into the build directory, library hub_window_icon_pixels).
extern const std::array<std::uint8_t, kWindowIconBytes> kBrandWindowIconPixels;

// The same image as the 32-pixel entry of the program's icon.
WindowIcon default_window_icon();

}  // namespace hub::shell
