#include "context/window_icon.hpp"

#include <algorithm>
#include <cmath>

namespace hub::shell {

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

constexpr Colour kTileTop{0x4f, 0x46, 0xe5};
constexpr Colour kTileBottom{0x7c, 0x3a, 0xed};
constexpr Colour kCastle{0xff, 0xff, 0xff};

// Coverage of a rounded square with corner radius 7, sampled at the pixel centre.
double tile_coverage(int x, int y) {
    const double cx = x + 0.5, cy = y + 0.5, radius = 7.0;
    const double nearest_x = std::clamp(cx, radius, kWindowIconSize - radius);
    const double nearest_y = std::clamp(cy, radius, kWindowIconSize - radius);
    const double distance = std::hypot(cx - nearest_x, cy - nearest_y);
    return std::clamp(radius - distance + 0.5, 0.0, 1.0);
}

// A castle: a wall with three battlements and a gate.
bool in_castle(int x, int y) {
    const bool wall = x >= 8 && x < 24 && y >= 14 && y < 25;
    const bool battlement = y >= 10 && y < 14 && ((x >= 8 && x < 11) || (x >= 14 && x < 18) || (x >= 21 && x < 24));
    const bool gate = x >= 14 && x < 18 && y >= 19 && y < 25;
    return (wall || battlement) && !gate;
}

std::uint8_t mix(std::uint8_t a, std::uint8_t b, double t) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

WindowIcon default_window_icon() {
    WindowIcon icon;
    for (int y = 0; y < kWindowIconSize; ++y) {
        const double t = y / double(kWindowIconSize - 1);
        const Colour tile{mix(kTileTop.r, kTileBottom.r, t), mix(kTileTop.g, kTileBottom.g, t), mix(kTileTop.b, kTileBottom.b, t)};
        for (int x = 0; x < kWindowIconSize; ++x) {
            const Colour c = in_castle(x, y) ? kCastle : tile;
            std::uint8_t* pixel = &icon.rgba[(y * kWindowIconSize + x) * 4];
            pixel[0] = c.r;
            pixel[1] = c.g;
            pixel[2] = c.b;
            pixel[3] = static_cast<std::uint8_t>(std::lround(255 * tile_coverage(x, y)));
        }
    }
    return icon;
}

}  // namespace hub::shell
