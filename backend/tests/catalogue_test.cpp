#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "common/json_text.hpp"
#include "engine/catalogue/catalogue.hpp"
#include "support/scratch_directory.hpp"

namespace hub {
namespace {

constexpr const char* kUvEntry =
    R"({"id":"uv","name":"uv","icon":"uv","category":"系统工具","desc":"Python 全能工具：解释器+venv+依赖一个命令",)"
    R"("platform":"windows","install_script":"uv/setup-uv.ps1","post_install_hint":"装好了！新开一个终端（PATH 才生效）：)"
    R"(uv python install 3.12 装解释器，uv init + uv add 开项目，uv run 跑代码——不再需要 pip/venv。",)"
    R"("detect_command":"uv --version","form":[],"config_write":null,"guide_ref":"uv"})";

TEST(Catalogue, UvEntryIsWrittenByteForByte) {
    const std::string text = tools_json_text(tool_catalogue());
    EXPECT_NE(text.find(kUvEntry), std::string::npos) << text;
}

TEST(Catalogue, SeventeenEntriesInCatalogueOrder) {
    const auto tools = tool_catalogue();
    std::vector<std::string> ids;
    for (const auto& t : tools) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"claude-code", "pi", "chrome", "vlc", "nanazip", "steam",
                                             "deepseek-harness", "dbeaver", "docker", "gh", "uv", "vscode-install",
                                             "git-config", "terminal-config", "volume-keys", "antigravity", "wsl"}));
}

TEST(Catalogue, JsonKeepsKeyOrderNullsAndEmptyForms) {
    const std::string text = tools_json_text(tool_catalogue());
    EXPECT_EQ(text, tools_json_text(tool_catalogue())) << "two calls give identical text";
    const auto parsed = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(parsed.dump(), text) << "compact: no blank or line break between tokens";
    ASSERT_EQ(parsed.size(), 17u);
    int with_detection = 0;
    for (const auto& tool : parsed) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : tool.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "icon", "category", "desc", "platform",
                                                  "install_script", "post_install_hint", "detect_command", "form",
                                                  "config_write", "guide_ref"}));
        const std::string id = tool["id"];
        EXPECT_EQ(tool["platform"], "windows");
        EXPECT_TRUE(tool["form"].is_array());
        EXPECT_EQ(tool["form"].empty(), id != "claude-code" && id != "git-config") << id;
        EXPECT_EQ(tool["config_write"].is_null(), id != "claude-code") << id;
        if (!tool["detect_command"].is_null()) ++with_detection;
        for (const auto& field : tool["form"]) {
            std::vector<std::string> field_keys;
            for (const auto& [key, value] : field.items()) field_keys.push_back(key);
            EXPECT_EQ(field_keys, (std::vector<std::string>{"key", "label", "kind", "required", "placeholder"}));
        }
    }
    EXPECT_EQ(with_detection, 8);
    EXPECT_TRUE(parsed[12]["detect_command"].is_null()) << "git-config's script runs every time";
}

TEST(Catalogue, ClaudeTargetBackslashesDoubledAndChineseUnescaped) {
    const std::string text = tools_json_text(tool_catalogue());
    EXPECT_NE(text.find(R"("config_write":{"target":"%USERPROFILE%\\.claude\\settings.json","keep_recent":5})"),
              std::string::npos);
    EXPECT_NE(text.find("开发工具"), std::string::npos);
    EXPECT_EQ(text.find("\\u"), std::string::npos) << "nothing is written as a \\u escape";
    EXPECT_NE(text.find("映射已写入！\xE2\x9A\xA0\xEF\xB8\x8F 必须"), std::string::npos) << "warning sign + VS16";
}

TEST(Catalogue, LookupIsExactByteForByte) {
    const auto tools = tool_catalogue();
    EXPECT_TRUE(find_tool(tools, "pi").has_value());
    for (const char* id : {"Pi", "pi ", " pi", "PI", "", "p"}) {
        EXPECT_FALSE(find_tool(tools, id).has_value()) << '"' << id << '"';
    }
    EXPECT_EQ(find_tool(tools, "deepseek-harness")->install_script, "dsh/setup-dsh.ps1");
}

// What `findstr /i /l /c:<text>` passes on: the lines holding the text, in any letter case.
std::string findstr(const std::string& input, std::string needle) {
    const auto lower = [](std::string t) {
        for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    needle = lower(needle);
    std::string output;
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size() - 1) + 1;
        const std::string line = input.substr(start, end - start);
        if (lower(line).find(needle) != std::string::npos) output += line;
        start = end;
    }
    return output;
}

// The volume-keys probe is reg's listing of the Scancode Map filtered by findstr stages, each
// keeping the lines that hold one of our two entries as reg prints binary data (two upper-case
// hex digits a byte, no separators). It answers only when both entries are in the map.
TEST(Catalogue, VolumeKeysProbeFindsBothEntriesInRegsListing) {
    const auto tools = tool_catalogue();
    const std::string line = *find_tool(tools, "volume-keys")->detect_command;
    const std::string reg = R"(reg query "HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layout" /v "Scancode Map")";
    const std::regex stage(R"( \| findstr /i /l /c:(\S+))");
    ASSERT_EQ(std::regex_replace(line, stage, ""), reg) << "reg's listing, then findstr stages only";
    std::vector<std::string> needles;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), stage); it != std::sregex_iterator(); ++it) {
        needles.push_back((*it)[1]);
    }

    // An entry is the new scancode then the key's own, each a little-endian word.
    const std::string pg_up = "30E049E0", pg_down = "2EE051E0", caps_to_ctrl = "1D003A00";
    const std::string header = "0000000000000000";
    const auto listing = [](const std::string& hex) {
        return "\r\nHKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Keyboard Layout\r\n"
               "    Scancode Map    REG_BINARY    " + hex + "\r\n\r\n";
    };
    const struct {
        std::string printed;
        bool found;
    } cases[] = {
        {listing(header + "03000000" + pg_up + pg_down + "00000000"), true},
        {listing(header + "04000000" + caps_to_ctrl + pg_down + pg_up + "00000000"), true},
        {listing(header + "02000000" + caps_to_ctrl + "00000000"), false},
        {listing(header + "03000000" + caps_to_ctrl + pg_up + "00000000"), false},
        {"", false},  // no such value: reg prints only to standard error
    };
    for (const auto& c : cases) {
        std::string output = c.printed;
        for (const auto& needle : needles) output = findstr(output, needle);
        EXPECT_EQ(!output.empty(), c.found) << c.printed;
    }

    // The setup script writes exactly these two entries.
    const std::string script = test_support::read_bytes(std::string(HUB_RESOURCES_DIR) + "/volume-keys/setup-volume-keys.ps1");
    EXPECT_NE(script.find("$Wanted = '" + pg_up + "', '" + pg_down + "'"), std::string::npos);
    EXPECT_EQ(needles, (std::vector<std::string>{pg_up, pg_down}));
}

}  // namespace
}  // namespace hub
