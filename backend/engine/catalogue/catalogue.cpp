#include "engine/catalogue/catalogue.hpp"

#include <algorithm>

#include "common/json_text.hpp"

namespace hub {

namespace {

constexpr const char* kDevTools = "开发工具";
constexpr const char* kEssentials = "装机必备";
constexpr const char* kSystemTools = "系统工具";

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
    return {
        {
            .id = "claude-code",
            .name = "Claude Code",
            .icon = "claude",
            .category = kDevTools,
            .desc = "Anthropic 官方 CLI，装好填 provider 即用（推荐）",
            .install_script = "claude-code/setup-claude-code.ps1",
            .post_install_hint = "装好了！下一步：在「2. provider 配置」里填你的 Base URL / API Key，然后点写入并测试。",
            .detect_command = "claude --version",
            .form =
                {
                    {.key = "ANTHROPIC_BASE_URL", .label = "Base URL", .kind = "text", .required = true,
                     .placeholder = "https://… your provider anthropic endpoint"},
                    {.key = "ANTHROPIC_AUTH_TOKEN", .label = "API Key", .kind = "password", .required = true,
                     .placeholder = "sk-ant-xxxxxxxxx"},
                    {.key = "ANTHROPIC_MODEL", .label = "Model", .kind = "text", .required = true,
                     .placeholder = "your model name"},
                    {.key = "ANTHROPIC_SMALL_FAST_MODEL", .label = "Small Fast Model", .kind = "text", .required = false,
                     .placeholder = "optional small model"},
                },
            .config_write = ConfigWrite{.target = "%USERPROFILE%\\.claude\\settings.json", .keep_recent = 5},
            .guide_ref = "claude-code",
        },
        {
            .id = "pi",
            .name = "Pi",
            .icon = "pi",
            .category = kDevTools,
            .desc = "开源 coding agent harness，多模型可切换",
            .install_script = "pi/setup-pi.ps1",
            .post_install_hint = "装好了！打开终端输入 pi 开始使用；扩展与主题详见官网 pi.example.com。",
            .detect_command = "pi --version",
            .guide_ref = "pi",
        },
        {
            .id = "chrome",
            .name = "Google Chrome",
            .icon = "/icons/chrome.png",
            .category = kEssentials,
            .desc = "新机第一站，winget 官方源直装",
            .install_script = "chrome/setup-chrome.ps1",
            .post_install_hint = "装好了！开始菜单搜 Chrome 打开；登录 Google 账号可同步书签与扩展（同步需代理）。",
            .guide_ref = "chrome-install",
        },
        {
            .id = "vlc",
            .name = "VLC media player",
            .icon = "vlc",
            .category = kEssentials,
            .desc = "开源全能播放器，格式全通零广告",
            .install_script = "vlc/setup-vlc.ps1",
            .post_install_hint = "装好了！视频文件右键 → 打开方式 → VLC 即可播放，格式全通免折腾解码器。",
            .guide_ref = "vlc",
        },
        {
            .id = "nanazip",
            .name = "NanaZip",
            .icon = "/icons/nanazip.png",
            .category = kEssentials,
            .desc = "Win11 风格解压工具，右键即用",
            .install_script = "nanazip/setup-nanazip.ps1",
            .post_install_hint = "装好了！任意压缩包右键即可解压（Win11 新版右键菜单直接可见）。",
            .guide_ref = "nanazip",
        },
        {
            .id = "steam",
            .name = "Steam",
            .icon = "steam",
            .category = kEssentials,
            .desc = "Valve 官方游戏平台，正版游戏库直连可用",
            .install_script = "steam/setup-steam.ps1",
            .post_install_hint = "装好了！开始菜单搜 Steam 打开，首次启动会自更新，登录账号（或免费注册）即可开玩。",
            .guide_ref = "steam-install",
        },
        {
            .id = "deepseek-harness",
            .name = "DeepSeek Harness",
            .icon = "deepseek",
            .category = kDevTools,
            .desc = "DeepSeek 开源 agent 框架，一切皆插件",
            .install_script = "dsh/setup-dsh.ps1",
            .post_install_hint =
                "装好了！按 Win+R 输入 cmd 回车，再输入 dsh web 回车——浏览器会打开 DeepSeek Harness 面板。",
            .detect_command = "dsh --version",
            .guide_ref = "deepseek-harness",
        },
        {
            .id = "dbeaver",
            .name = "DBeaver Community",
            .icon = "/icons/dbeaver.png",
            .category = kDevTools,
            .desc = "免费开源数据库 GUI，看表结构/ER 图全通吃",
            .install_script = "dbeaver/setup-dbeaver.ps1",
            .post_install_hint =
                "装好了！开始菜单搜 DBeaver 打开，新建连接选数据库类型、填地址账号，即可浏览表结构与数据。",
            .guide_ref = "dbeaver-install",
        },
        {
            .id = "docker",
            .name = "Docker Desktop",
            .icon = "docker",
            .category = kDevTools,
            .desc = "容器化开发环境，引擎+CLI+Compose 一步到位",
            .install_script = "docker/setup-docker-desktop.ps1",
            .post_install_hint = "装好了！开始菜单搜 Docker Desktop 打开，首次启动接受服务协议；等左下角状态变绿（Engine "
                                 "running），终端就能用 docker 命令了。",
            .detect_command = "docker --version",
            .guide_ref = "docker-desktop",
        },
        {
            .id = "gh",
            .name = "GitHub CLI",
            .icon = "github",
            .category = kSystemTools,
            .desc = "GitHub 官方 CLI，PR/Issue 终端全搞定",
            .install_script = "gh/setup-gh.ps1",
            .post_install_hint = "装好了！按 Win+R 输入 cmd 回车，运行 gh auth login，选 HTTPS + Login with a web browser "
                                 "完成登录（一次性代码在浏览器输入），之后 gh pr status 验证。",
            .detect_command = "gh --version",
            .guide_ref = "github-cli",
        },
        {
            .id = "uv",
            .name = "uv",
            .icon = "uv",
            .category = kSystemTools,
            .desc = "Python 全能工具：解释器+venv+依赖一个命令",
            .install_script = "uv/setup-uv.ps1",
            .post_install_hint = "装好了！新开一个终端（PATH 才生效）：uv python install 3.12 装解释器，uv init + uv add "
                                 "开项目，uv run 跑代码——不再需要 pip/venv。",
            .detect_command = "uv --version",
            .guide_ref = "uv",
        },
        {
            .id = "vscode-install",
            .name = "VSCode 配置",
            .icon = "vscode",
            .category = kDevTools,
            .desc = "IDE 安装 + settings + 推荐扩展清单",
            .install_script = "vscode/setup-vscode.ps1",
            .post_install_hint = "装好了！开始菜单搜 Visual Studio Code 打开；扩展与设置已按推荐清单装好。",
            .guide_ref = "vscode-install",
        },
        {
            .id = "git-config",
            .name = "Git 全局配置",
            .icon = "git",
            .category = kSystemTools,
            .desc = "写入 user.name/email 与通用配置，自动备份",
            .install_script = "git/setup-git-config.ps1",
            .post_install_hint = "配置已写入 ~/.gitconfig（原配置自动备份）。装 Git 本体可看主站 /config 的说明。",
            .form =
                {
                    {.key = "GIT_USER_NAME", .label = "Git 用户名（user.name）", .kind = "text", .required = false,
                     .placeholder = "Zhang San"},
                    {.key = "GIT_USER_EMAIL", .label = "Git 邮箱（user.email）", .kind = "text", .required = false,
                     .placeholder = "zhangsan@example.com"},
                },
            .guide_ref = "git-config",
        },
        {
            .id = "terminal-config",
            .name = "Windows Terminal",
            .icon = "windows-terminal",
            .category = kSystemTools,
            .desc = "Terminal + PowerShell 7 + 智能终端 + 提示符套件一键装配",
            .install_script = "terminal/setup-terminal.ps1",
            .post_install_hint =
                "装好了！完全关闭并重开终端：Ayu 配色 + 双行提示符生效；Win 键搜 Intelligent 体验侧边栏智能终端。",
            .guide_ref = "terminal-config",
        },
        {
            .id = "volume-keys",
            .name = "音量键映射",
            .icon = "volume-keys",
            .category = kSystemTools,
            .desc = "PgUp/PgDn 变音量键，注册表方案零后台",
            .install_script = "volume-keys/setup-volume-keys.ps1",
            .post_install_hint = "映射已写入！\u26A0\uFE0F 必须注销重登或重启电脑才生效。想撤销：主站 /config 下载 zip，"
                                 "双击「2-还原原键位.reg」（同样要重启）。",
            .detect_command = "reg query \"HKLM\\SYSTEM\\CurrentControlSet\\Control\\Keyboard Layout\" /v \"Scancode Map\""
                              " | findstr /i /l /c:30E049E0 | findstr /i /l /c:2EE051E0",
            .guide_ref = "volume-keys",
        },
        {
            .id = "antigravity",
            .name = "Antigravity",
            .icon = "/icons/antigravity.png",
            .category = kDevTools,
            .desc = "Google 官方 AI 智能体平台，支持自主 Agent 编排与多智能体协作",
            .install_script = "antigravity/setup-antigravity.ps1",
            .post_install_hint = "装好了！在开始菜单搜索并打开 Antigravity，登录 Google 账号即可使用。",
            .guide_ref = "antigravity",
        },
        {
            .id = "wsl",
            .name = "WSL",
            .icon = "/icons/wsl.png",
            .category = kSystemTools,
            .desc = "Windows 官方 Linux 子系统，底座 + Ubuntu 一键装齐",
            .install_script = "wsl/setup-wsl.ps1",
            .post_install_hint =
                "装好了！若日志提示过重启就先重启，然后开始菜单打开 Ubuntu，按引导设置用户名密码即可。",
            .detect_command = "wsl --version",
            .guide_ref = "wsl",
        },
    };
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
