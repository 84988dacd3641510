#pragma once
// Paths cross our interfaces as UTF-8 text. These two are the only conversions between the
// two: never through the ANSI code page (or any locale), on any system.

#include <filesystem>
#include <string>
#include <string_view>

namespace hub::platform {

std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace hub::platform
