#pragma once
// Reading a command's named arguments from its payload, with strict type rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "contract/command_call.hpp"
#include "engine/env_map.hpp"
#include "result/result.hpp"

namespace hub {

// Each reader fails with the invalid-argument message, which names the key, the command
// and the reason.
Result<std::string> read_string(const CommandCall& call, std::string_view key);
Result<EnvMap> read_env_map(const CommandCall& call, std::string_view key);
// Absent or null means an empty map.
Result<EnvMap> read_optional_env_map(const CommandCall& call, std::string_view key);
// A JSON number without fraction or exponent, 0 to 4294967295.
Result<std::uint32_t> read_u32(const CommandCall& call, std::string_view key);

// One argument of a command: its key and how it is read.
template <typename T>
struct Argument {
    std::string_view key;
    Result<T> (*read)(const CommandCall&, std::string_view);
};

inline Argument<std::string> string_argument(std::string_view key) { return {key, read_string}; }
inline Argument<EnvMap> env_map_argument(std::string_view key) { return {key, read_env_map}; }
inline Argument<EnvMap> optional_env_map_argument(std::string_view key) { return {key, read_optional_env_map}; }
inline Argument<std::uint32_t> u32_argument(std::string_view key) { return {key, read_u32}; }

// Reads the arguments in the order given. The first refused one is the failure; the ones
// after it are not looked at.
template <typename... T>
Result<std::tuple<T...>> read_arguments(const CommandCall& call, const Argument<T>&... arguments) {
    std::optional<Failure> refused;
    const auto read_one = [&]<typename V>(const Argument<V>& argument) -> V {
        if (refused) return V{};
        auto value = argument.read(call, argument.key);
        if (!value) {
            refused = value.failure();
            return V{};
        }
        return std::move(value).value();
    };
    // A braced list evaluates its elements in order.
    std::tuple<T...> values{read_one(arguments)...};
    if (refused) return *refused;
    return values;
}

json::Json env_map_json(const EnvMap& env);

}  // namespace hub
