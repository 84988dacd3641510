# setup-claude-code.ps1 — installs Claude Code, the npm package @anthropic-ai/claude-code.
# Node.js LTS comes from the official winget source when node is missing or older than 18;
# npm checks the package's integrity. The provider settings are written by the Hub itself, so
# this script only reports which ones it was given and never prints the API key.
# Everything it prints also goes to %TEMP%\mirecastle-hub-claude-code-install.log.
$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8
$LogPath = Join-Path $env:TEMP 'mirecastle-hub-claude-code-install.log'
[IO.File]::WriteAllText($LogPath, "Claude Code 安装日志 $(Get-Date -Format 'yyyy-MM-dd HH:mm:ss')`r`n", $Utf8)
function Log([string]$Line) { $Line; [IO.File]::AppendAllText($LogPath, "$Line`r`n", $Utf8) }
function Sync-Path { $env:Path = [Environment]::GetEnvironmentVariable('Path', 'Machine') + ';' + [Environment]::GetEnvironmentVariable('Path', 'User') + ";$env:APPDATA\npm" }
filter Format-WingetLine {
    $t = "$_" -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*[-\\|/]\s*$' -and $t -notmatch '[█▒]') { $t.TrimEnd() }
}

Log '[*] provider 配置（由 Hub 写入 ~/.claude/settings.json，本脚本不保存）'
foreach ($n in 'ANTHROPIC_BASE_URL', 'ANTHROPIC_MODEL', 'ANTHROPIC_SMALL_FAST_MODEL') {
    $v = [Environment]::GetEnvironmentVariable($n)
    if ($v) { Log ('    {0} = {1}' -f $n, ($v -replace '[\x00-\x1F]', ' ')) } else { Log "    ${n}：未填" }
}
if ($env:ANTHROPIC_AUTH_TOKEN) { Log '    ANTHROPIC_AUTH_TOKEN：已提供（不显示）' } else { Log '    ANTHROPIC_AUTH_TOKEN：未填' }

Sync-Path
if (Get-Command claude -ErrorAction SilentlyContinue) {
    $ver = ("$(& claude --version 2>$null)".Trim() -split '\s+')[0]
    Log "[OK] Claude Code already installed: ${ver}"
    exit 0
}

$nodeMajor = 0
if ((Get-Command node -ErrorAction SilentlyContinue) -and ("$(& node --version)" -match '^v(\d+)')) { $nodeMajor = [int]$Matches[1] }
if ($nodeMajor -ge 18) {
    Log "[OK] Node.js 可用（v${nodeMajor}）"
} elseif (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
    Log '[X] 需要 Node.js 18 以上，但未找到 winget：请先在 Microsoft Store 安装「应用安装程序」（App Installer）'
    exit 1
} else {
    Log '[*] winget install --id OpenJS.NodeJS.LTS（Node.js LTS，可能弹出 UAC 确认框）'
    winget install --id OpenJS.NodeJS.LTS -e --source winget --accept-package-agreements --accept-source-agreements --silent 2>&1 |
        Format-WingetLine | ForEach-Object { Log $_ }
    if ($LASTEXITCODE -ne 0 -and $LASTEXITCODE -ne -1978335189) { Log "[X] Node.js 安装失败（winget 退出码 ${LASTEXITCODE}）"; exit 1 }
    Sync-Path
}
if (-not (Get-Command npm.cmd -ErrorAction SilentlyContinue)) { Log '[X] 找不到 npm：请重启电脑后再装一次'; exit 1 }

Log '[*] npm install -g @anthropic-ai/claude-code'
& npm.cmd install -g '@anthropic-ai/claude-code' --no-fund 2>&1 | ForEach-Object { Log "$_" }
if ($LASTEXITCODE -ne 0) { Log "[X] npm 安装失败（退出码 ${LASTEXITCODE}）"; exit 1 }

if (-not (Get-Command git -ErrorAction SilentlyContinue)) {
    Log '[!] 未检测到 Git for Windows：Claude Code 在 Windows 上需要 Git Bash，可运行 winget install --id Git.Git -e --source winget'
}
if (Get-Command claude -ErrorAction SilentlyContinue) {
    $ver = "$(& claude --version 2>$null)".Trim()
    Log "[OK] Claude Code 安装完成：${ver}"
} else {
    Log '[!] 安装完成，但当前会话还找不到 claude 命令：新开一个终端再运行 claude --version'
}
exit 0
