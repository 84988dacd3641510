#include <gtest/gtest.h>

#include "common/json_text.hpp"
#include "engine/catalogue.hpp"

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
    EXPECT_EQ(with_detection, 9);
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

}  // namespace
}  // namespace hub
