#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

#include "commands/progress_events.hpp"
#include "common/json_text.hpp"
#include "contract/event_names.hpp"
#include "engine/catalogue/catalogue.hpp"
#include "test_support/scratch_directory.hpp"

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

// Every tool can be named in a call and reports its install under an event name the host
// accepts: ids are unique, found by lookup, and keep to the event names' characters.
TEST(Catalogue, EveryIdFindsItsToolAndNamesAProgressEventTheHostAccepts) {
    const auto tools = tool_catalogue();
    ASSERT_FALSE(tools.empty());
    std::set<std::string> ids;
    for (const auto& tool : tools) {
        EXPECT_TRUE(ids.insert(tool.id).second) << "two tools share the id " << tool.id;
        const auto found = find_tool(tools, tool.id);
        ASSERT_TRUE(found) << tool.id;
        EXPECT_EQ(found->name, tool.name);
        EXPECT_TRUE(is_valid_event_name(progress_event_name(tool.id))) << tool.id;
    }
}

// What the interface reads of each entry: all twelve keys in their order with nulls kept,
// form fields it can draw, and a settings target with its number of backups.
TEST(Catalogue, JsonTextHoldsEveryKeyOfEveryEntryInOrder) {
    const auto tools = tool_catalogue();
    const std::string text = tools_json_text(tools);
    EXPECT_EQ(text, tools_json_text(tool_catalogue())) << "two calls give identical text";
    const auto parsed = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(parsed.dump(), text) << "compact: no blank or line break between tokens";
    ASSERT_EQ(parsed.size(), tools.size());
    const auto keys_of = [](const nlohmann::ordered_json& object) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : object.items()) keys.push_back(key);
        return keys;
    };
    const auto string_or_null = [](const nlohmann::ordered_json& value) { return value.is_string() || value.is_null(); };
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const auto& entry = parsed[i];
        EXPECT_EQ(keys_of(entry), (std::vector<std::string>{"id", "name", "icon", "category", "desc", "platform",
                                                            "install_script", "post_install_hint", "detect_command",
                                                            "form", "config_write", "guide_ref"}));
        EXPECT_EQ(entry["id"], tools[i].id) << "catalogue order";
        for (const char* key : {"install_script", "post_install_hint", "detect_command", "guide_ref"}) {
            EXPECT_TRUE(string_or_null(entry[key])) << tools[i].id << ' ' << key;
        }
        ASSERT_TRUE(entry["form"].is_array()) << tools[i].id;
        for (const auto& field : entry["form"]) {
            EXPECT_EQ(keys_of(field), (std::vector<std::string>{"key", "label", "kind", "required", "placeholder"}));
            EXPECT_TRUE(field["kind"] == "text" || field["kind"] == "password") << field.dump();
            EXPECT_TRUE(field["required"].is_boolean()) << field.dump();
        }
        const auto& write = entry["config_write"];
        if (!write.is_null()) {
            EXPECT_EQ(keys_of(write), (std::vector<std::string>{"target", "keep_recent"})) << tools[i].id;
            EXPECT_TRUE(write["keep_recent"].is_number_unsigned()) << tools[i].id;
        }
    }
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
