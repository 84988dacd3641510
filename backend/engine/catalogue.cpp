#include "engine/catalogue.hpp"

#include <algorithm>

#include "common/json_text.hpp"

namespace hub {

namespace {

constexpr const char* kDevTools = "开发工具";
constexpr const char* kEssentials = "装机必备";
constexpr const char* kSystemTools = "系统工具";

Tool make_tool(std::string id, std::string name, std::string icon, std::string category, std::string desc,
               std::string install_script, std::string hint, std::optional<std::string> detect,
               std::string guide_ref) {
    Tool t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.icon = std::move(icon);
    t.category = std::move(category);
    t.desc = std::move(desc);
    t.platform = "windows";
    t.install_script = std::move(install_script);
    t.post_install_hint = std::move(hint);
    t.detect_command = std::move(detect);
    t.guide_ref = std::move(guide_ref);
    return t;
}

json::OrderedJson optional_text(const std::optional<std::string>& value) {
    return value ? json::OrderedJson(*value) : json::OrderedJson(nullptr);
}

json::OrderedJson tool_json(const Tool& t) {
    json::OrderedJson form = json::OrderedJson::array();
    for (const auto& f : t.form) {
        json::OrderedJson field;
        field["key"] = f.key;
        field["label"] = f.label;
        field["kind"] = f.kind;
        field["required"] = f.required;
        field["placeholder"] = f.placeholder;
        form.push_back(std::move(field));
    }
    json::OrderedJson config_write = nullptr;
    if (t.config_write) {
        config_write = json::OrderedJson::object();
        config_write["target"] = t.config_write->target;
        config_write["keep_recent"] = t.config_write->keep_recent;
    }
    json::OrderedJson j;
    j["id"] = t.id;
    j["name"] = t.name;
    j["icon"] = t.icon;
    j["category"] = t.category;
    j["desc"] = t.desc;
    j["platform"] = t.platform;
    j["install_script"] = optional_text(t.install_script);
    j["post_install_hint"] = optional_text(t.post_install_hint);
    j["detect_command"] = optional_text(t.detect_command);
    j["form"] = std::move(form);
    j["config_write"] = std::move(config_write);
    j["guide_ref"] = optional_text(t.guide_ref);
    return j;
}

}  // namespace

std::vector<Tool> tool_catalogue() {
    std::vector<Tool> tools;
    tools.reserve(17);

    auto& claude = tools.emplace_back(make_tool(
        "claude-code", "Claude Code", "claude", kDevTools, "Anthropic 官方 CLI，装好填 provider 即用（推荐）",
        "claude-code/setup-claude-code.ps1",
        "装好了！下一步：在「2. provider 配置」里填你的 Base URL / API Key，然后点写入并测试。",
        "claude --version", "claude-code"));
    claude.form = {
        {"ANTHROPIC_BASE_URL", "Base URL", "text", true, "https://… your provider anthropic endpoint"},
        {"ANTHROPIC_AUTH_TOKEN", "API Key", "password", true, "sk-ant-xxxxxxxxx"},
        {"ANTHROPIC_MODEL", "Model", "text", true, "your model name"},
        {"ANTHROPIC_SMALL_FAST_MODEL", "Small Fast Model", "text", false, "optional small model"},
    };
    claude.config_write = ConfigWrite{"%USERPROFILE%\\.claude\\settings.json", 5};

    tools.push_back(make_tool("pi", "Pi", "pi", kDevTools, "开源 coding agent harness，多模型可切换",
                              "pi/setup-pi.ps1", "装好了！打开终端输入 pi 开始使用；扩展与主题详见官网 pi.example.com。",
                              "pi --version", "pi"));
    tools.push_back(make_tool("chrome", "Google Chrome", "/icons/chrome.png", kEssentials,
                              "新机第一站，winget 官方源直装", "chrome/setup-chrome.ps1",
                              "装好了！开始菜单搜 Chrome 打开；登录 Google 账号可同步书签与扩展（同步需代理）。",
                              std::nullopt, "chrome-install"));
    tools.push_back(make_tool("vlc", "VLC media player", "vlc", kEssentials, "开源全能播放器，格式全通零广告",
                              "vlc/setup-vlc.ps1",
                              "装好了！视频文件右键 → 打开方式 → VLC 即可播放，格式全通免折腾解码器。", std::nullopt,
                              "vlc"));
    tools.push_back(make_tool("nanazip", "NanaZip", "/icons/nanazip.png", kEssentials,
                              "Win11 风格解压工具，右键即用", "nanazip/setup-nanazip.ps1",
                              "装好了！任意压缩包右键即可解压（Win11 新版右键菜单直接可见）。", std::nullopt,
                              "nanazip"));
    tools.push_back(make_tool("steam", "Steam", "steam", kEssentials, "Valve 官方游戏平台，正版游戏库直连可用",
                              "steam/setup-steam.ps1",
                              "装好了！开始菜单搜 Steam 打开，首次启动会自更新，登录账号（或免费注册）即可开玩。",
                              std::nullopt, "steam-install"));
    tools.push_back(make_tool(
        "deepseek-harness", "DeepSeek Harness", "deepseek", kDevTools, "DeepSeek 开源 agent 框架，一切皆插件",
        "dsh/setup-dsh.ps1",
        "装好了！按 Win+R 输入 cmd 回车，再输入 dsh web 回车——浏览器会打开 DeepSeek Harness 面板。",
        "dsh --version", "deepseek-harness"));
    tools.push_back(make_tool(
        "dbeaver", "DBeaver Community", "/icons/dbeaver.png", kDevTools, "免费开源数据库 GUI，看表结构/ER 图全通吃",
        "dbeaver/setup-dbeaver.ps1",
        "装好了！开始菜单搜 DBeaver 打开，新建连接选数据库类型、填地址账号，即可浏览表结构与数据。", std::nullopt,
        "dbeaver-install"));
    tools.push_back(make_tool(
        "docker", "Docker Desktop", "docker", kDevTools, "容器化开发环境，引擎+CLI+Compose 一步到位",
        "docker/setup-docker-desktop.ps1",
        "装好了！开始菜单搜 Docker Desktop 打开，首次启动接受服务协议；等左下角状态变绿（Engine running），终端就能用 "
        "docker 命令了。",
        "docker --version", "docker-desktop"));
    tools.push_back(make_tool(
        "gh", "GitHub CLI", "github", kSystemTools, "GitHub 官方 CLI，PR/Issue 终端全搞定", "gh/setup-gh.ps1",
        "装好了！按 Win+R 输入 cmd 回车，运行 gh auth login，选 HTTPS + Login with a web browser "
        "完成登录（一次性代码在浏览器输入），之后 gh pr status 验证。",
        "gh --version", "github-cli"));
    tools.push_back(make_tool(
        "uv", "uv", "uv", kSystemTools, "Python 全能工具：解释器+venv+依赖一个命令", "uv/setup-uv.ps1",
        "装好了！新开一个终端（PATH 才生效）：uv python install 3.12 装解释器，uv init + uv add 开项目，uv run "
        "跑代码——不再需要 pip/venv。",
        "uv --version", "uv"));
    tools.push_back(make_tool("vscode-install", "VSCode 配置", "vscode", kDevTools,
                              "IDE 安装 + settings + 推荐扩展清单", "vscode/setup-vscode.ps1",
                              "装好了！开始菜单搜 Visual Studio Code 打开；扩展与设置已按推荐清单装好。", std::nullopt,
                              "vscode-install"));

    auto& git = tools.emplace_back(make_tool(
        "git-config", "Git 全局配置", "git", kSystemTools, "写入 user.name/email 与通用配置，自动备份",
        "git/setup-git-config.ps1", "配置已写入 ~/.gitconfig（原配置自动备份）。装 Git 本体可看主站 /config 的说明。",
        std::nullopt, "git-config"));
    git.form = {
        {"GIT_USER_NAME", "Git 用户名（user.name）", "text", false, "Zhang San"},
        {"GIT_USER_EMAIL", "Git 邮箱（user.email）", "text", false, "zhangsan@example.com"},
    };

    tools.push_back(make_tool(
        "terminal-config", "Windows Terminal", "windows-terminal", kSystemTools,
        "Terminal + PowerShell 7 + 智能终端 + 提示符套件一键装配", "terminal/setup-terminal.ps1",
        "装好了！完全关闭并重开终端：Ayu 配色 + 双行提示符生效；Win 键搜 Intelligent 体验侧边栏智能终端。",
        std::nullopt, "terminal-config"));
    tools.push_back(make_tool(
        "volume-keys", "音量键映射", "volume-keys", kSystemTools, "PgUp/PgDn 变音量键，注册表方案零后台",
        "volume-keys/setup-volume-keys.ps1",
        "映射已写入！\u26A0\uFE0F 必须注销重登或重启电脑才生效。想撤销：主站 /config 下载 zip，双击「2-还原原键位.reg」（同样要重启）。",
        "reg query \"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Keyboard Layout\" /v \"Scancode Map\""
        " | findstr /i /l /c:30E049E0 | findstr /i /l /c:2EE051E0",
        "volume-keys"));
    tools.push_back(make_tool("antigravity", "Antigravity", "/icons/antigravity.png", kDevTools,
                              "Google 官方 AI 智能体平台，支持自主 Agent 编排与多智能体协作",
                              "antigravity/setup-antigravity.ps1",
                              "装好了！在开始菜单搜索并打开 Antigravity，登录 Google 账号即可使用。", std::nullopt,
                              "antigravity"));
    tools.push_back(make_tool(
        "wsl", "WSL", "/icons/wsl.png", kSystemTools, "Windows 官方 Linux 子系统，底座 + Ubuntu 一键装齐",
        "wsl/setup-wsl.ps1", "装好了！若日志提示过重启就先重启，然后开始菜单打开 Ubuntu，按引导设置用户名密码即可。",
        "wsl --version", "wsl"));
    return tools;
}

std::optional<Tool> find_tool(const std::vector<Tool>& catalogue, std::string_view id) {
    const auto it = std::find_if(catalogue.begin(), catalogue.end(), [id](const Tool& t) { return t.id == id; });
    if (it == catalogue.end()) return std::nullopt;
    return *it;
}

std::string tools_json_text(const std::vector<Tool>& tools) {
    json::OrderedJson list = json::OrderedJson::array();
    for (const auto& t : tools) list.push_back(tool_json(t));
    return json::compact(list);
}

}  // namespace hub
