#pragma once
// The fixed catalogue of tools the hub can set up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hub {

struct FormField {
    std::string key;  // the environment variable the value fills
    std::string label;
    std::string kind;  // "text" or "password"
    bool required = false;
    std::string placeholder;
};

struct ConfigWrite {
    std::string target;  // may hold %USERPROFILE%
    std::uint32_t keep_recent = 0;
};

struct Tool {
    std::string id;
    std::string name;
    std::string icon;
    std::string category;
    std::string desc;
    std::string platform = "windows";  // every tool of this catalogue
    std::optional<std::string> install_script;
    std::optional<std::string> post_install_hint;
    std::optional<std::string> detect_command = std::nullopt;
    std::vector<FormField> form = {};
    std::optional<ConfigWrite> config_write = std::nullopt;
    std::optional<std::string> guide_ref;
};

// A fresh copy of the seventeen entries, in catalogue order.
std::vector<Tool> tool_catalogue();

// The first entry whose id equals `id` byte for byte; no trimming, no case folding.
std::optional<Tool> find_tool(const std::vector<Tool>& catalogue, std::string_view id);

// The catalogue as the interface receives it: compact JSON, fixed key order, nulls kept.
std::string tools_json_text(const std::vector<Tool>& tools);

}  // namespace hub
