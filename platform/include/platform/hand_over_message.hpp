#pragma once
// The message a later launch hands to the running instance: its working directory and its
// arguments. The bytes are the same on every system; only the channel differs (a copy-data
// window message on Windows, a local socket elsewhere). Pure text work.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hub::platform {

// Marks a hand-over among the messages the running instance may receive.
inline constexpr std::uint32_t kHandOverMarker = 1542;

struct HandOver {
    std::string working_directory;    // empty when the later launch could not name it
    std::vector<std::string> arguments;  // program path first
};

// "cwd|arg|arg…" in UTF-8 followed by one NUL byte, which is part of the result. The texts
// are joined as they are: a "|" inside one of them splits it again on the other side.
std::string encode_hand_over(const HandOver& launch);

// Reads `bytes` up to the first NUL (or to the end when there is none), decodes them as
// UTF-8 with U+FFFD in place of every invalid sequence and splits the text at every "|":
// the first part is the working directory, the others the arguments in order.
HandOver decode_hand_over(std::string_view bytes);

}  // namespace hub::platform
