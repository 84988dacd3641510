#pragma once
// Provider settings in a tool's JSON settings file: the merge into its env object and the
// form prefill.

#include <cstdint>
#include <string_view>

#include "common/json_text.hpp"
#include "engine/env_map.hpp"
#include "result/result.hpp"

namespace hub {

// Backs the settings file up, prunes old backups to `keep_recent`, and writes `env`'s
// entries as strings into the file's top-level "env" object; all of it under the file's
// update lock (update_lock.hpp). Named after the command it serves: it writes the tool's
// settings file, not a saved profile (save_config, saved_configs.hpp).
Status write_config(std::string_view target, const EnvMap& env, std::uint32_t keep_recent);

// The string members of the settings file's "env" object; empty on any failure.
EnvMap read_current_config(std::string_view target);

// The document's "env" member, inserted as an empty object when absent; of any type.
json::Json& ensure_env_object(json::Json& document);

}  // namespace hub
