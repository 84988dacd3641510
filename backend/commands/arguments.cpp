/*
 * Reads named arguments out of a command call's JSON payload with strict type rules. Each refusal
 * becomes a message that names the key, the command and the reason. Every public reader first gets
 * its value through `member`, which fails for a raw-bytes payload and, unless the key is optional,
 * for a missing key. The reader then checks the value's type and range, using `describe` to
 * mention the value in the message. `env_map_json` goes the other way and turns an environment map
 * back into a JSON object.
 */
#include "commands/arguments.hpp"

#include <limits>

namespace hub {

namespace {

// Builds the shared message shape: "invalid argument `key` of command `name`: reason".
std::string invalid_argument(const CommandCall& call, std::string_view key, std::string_view reason) {
    std::string text = "invalid argument `";
    text += key;
    text += "` of command `";
    text += call.name;
    text += "`: ";
    text += reason;
    return text;
}

// Describes a JSON value the way a reader's error message mentions it.
std::string describe(const json::Json& value) {
    std::string excerpt = json::compact(value);
    // Long values are cut so messages stay short: a 50-character compact text keeps its first 37
    // characters plus "...", which makes 40.
    if (excerpt.size() > 40) excerpt = excerpt.substr(0, 37) + "...";
    switch (value.type()) {
        case json::Json::value_t::null: return "null";
        case json::Json::value_t::boolean: return "boolean `" + excerpt + "`";
        // The compact form of a string already carries its quotation marks, so no backticks are
        // added here.
        case json::Json::value_t::string: return "string " + excerpt;
        case json::Json::value_t::number_integer:
        case json::Json::value_t::number_unsigned: return "integer `" + excerpt + "`";
        case json::Json::value_t::number_float: return "floating point `" + excerpt + "`";
        // Arrays and maps are named by kind only, with no excerpt.
        case json::Json::value_t::array: return "an array";
        case json::Json::value_t::object: return "a map";
        default: return "an unreadable value";
    }
}

// The member for `key`, or a failure for raw bytes and (unless `optional`) a missing key.
// Returns a null pointer for an absent optional member.
Result<const json::Json*> member(const CommandCall& call, std::string_view key, bool optional) {
    const auto* payload = std::get_if<json::Json>(&call.payload);
    if (!payload) {
        return fail(invalid_argument(call, key, "the payload is raw bytes, where a JSON value for the key was expected"));
    }
    // A payload that is not an object has no keys, so every key counts as missing.
    if (payload->is_object()) {
        const auto it = payload->find(key);
        if (it != payload->end()) return &*it;
    }
    // An absent optional key succeeds with a null pointer, which callers must test before
    // dereferencing.
    if (optional) return static_cast<const json::Json*>(nullptr);
    return fail(invalid_argument(call, key, "the key is missing"));
}

Result<EnvMap> convert_env_map(const CommandCall& call, std::string_view key, const json::Json& value) {
    if (!value.is_object()) {
        return fail(invalid_argument(call, key, "invalid type: " + describe(value) + ", expected a map of strings"));
    }
    EnvMap env;
    // Stops at the first value that is not a string and returns no partial map.
    for (const auto& [name, item] : value.items()) {
        if (!item.is_string()) {
            return fail(invalid_argument(
                call, key, "invalid type: " + describe(item) + " for `" + name + "`, expected a string"));
        }
        env.emplace(name, item.get<std::string>());
    }
    return env;
}

}  // namespace

Result<std::string> read_string(const CommandCall& call, std::string_view key) {
    auto found = member(call, key, false);
    if (!found) return found.failure();
    const json::Json& value = **found;
    if (!value.is_string()) {
        return fail(invalid_argument(call, key, "invalid type: " + describe(value) + ", expected a string"));
    }
    return value.get<std::string>();
}

Result<EnvMap> read_env_map(const CommandCall& call, std::string_view key) {
    auto found = member(call, key, false);
    if (!found) return found.failure();
    return convert_env_map(call, key, **found);
}

Result<EnvMap> read_optional_env_map(const CommandCall& call, std::string_view key) {
    auto found = member(call, key, true);
    if (!found) return found.failure();
    // An explicit JSON null is treated the same as an absent key.
    if (*found == nullptr || (*found)->is_null()) return EnvMap{};
    return convert_env_map(call, key, **found);
}

Result<std::uint32_t> read_u32(const CommandCall& call, std::string_view key) {
    auto found = member(call, key, false);
    if (!found) return found.failure();
    const json::Json& value = **found;
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    // Non-negative integers are held as unsigned, so 4294967295 passes while 4294967296 fails as
    // an invalid value.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n <= kMax) return static_cast<std::uint32_t>(n);
        return fail(invalid_argument(call, key,
                                     "invalid value: " + describe(value) + ", expected an unsigned 32-bit integer"));
    }
    if (value.is_number_integer()) {
        // Only "-0" reaches here without being negative.
        if (value.get<std::int64_t>() == 0) return 0u;
        return fail(invalid_argument(call, key,
                                     "invalid value: " + describe(value) + ", expected an unsigned 32-bit integer"));
    }
    // Every other kind fails as a wrong type, including a float such as 1.0 and a numeric string
    // such as "5".
    return fail(invalid_argument(call, key, "invalid type: " + describe(value) + ", expected an unsigned 32-bit integer"));
}

json::Json env_map_json(const EnvMap& env) {
    json::Json object = json::Json::object();
    for (const auto& [name, value] : env) object[name] = value;
    return object;
}

}  // namespace hub
