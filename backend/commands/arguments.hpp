#pragma once
// Reading a command's named arguments from its payload, with strict type rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/command_call.hpp"
#include "common/result.hpp"
#include "engine/env_map.hpp"

namespace hub {

// Each reader fails with the invalid-argument message, which names the key, the command
// and the reason.
Result<std::string> read_string(const CommandCall& call, std::string_view key);
Result<EnvMap> read_env_map(const CommandCall& call, std::string_view key);
// Absent or null means an empty map.
Result<EnvMap> read_optional_env_map(const CommandCall& call, std::string_view key);
// A JSON number without fraction or exponent, 0 to 4294967295.
Result<std::uint32_t> read_u32(const CommandCall& call, std::string_view key);

json::Json env_map_json(const EnvMap& env);

}  // namespace hub
