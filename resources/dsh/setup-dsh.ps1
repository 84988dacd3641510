# setup-dsh.ps1 — installs DeepSeek Harness (the `dsh` command) from the npm package
# deepseek-harness. Node.js LTS comes from the official winget source when node is missing
# or older than 20; npm checks the package's integrity. The package name is checked first:
# until a release that provides the `dsh` command is published there, nothing is installed.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false

$Package = 'deepseek-harness'
function Sync-Path { $env:Path = [Environment]::GetEnvironmentVariable('Path', 'Machine') + ';' + [Environment]::GetEnvironmentVariable('Path', 'User') + ";$env:APPDATA\npm" }
filter Format-WingetLine {
    $t = "$_" -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*[-\\|/]\s*$' -and $t -notmatch '[█▒]') { $t.TrimEnd() }
}

Sync-Path
if (Get-Command dsh -ErrorAction SilentlyContinue) {
    $ver = ("$(& dsh --version 2>$null)".Trim() -split '\s+')[0]
    "[OK] DeepSeek Harness already installed: ${ver}"
    exit 0
}

$nodeMajor = 0
if ((Get-Command node -ErrorAction SilentlyContinue) -and ("$(& node --version)" -match '^v(\d+)')) { $nodeMajor = [int]$Matches[1] }
if ($nodeMajor -ge 20) {
    "[OK] Node.js 可用（v${nodeMajor}）"
} elseif (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
    '[X] 需要 Node.js 20 以上，但未找到 winget：请先在 Microsoft Store 安装「应用安装程序」（App Installer）'
    exit 1
} else {
    '[*] winget install --id OpenJS.NodeJS.LTS（Node.js LTS，可能弹出 UAC 确认框）'
    winget install --id OpenJS.NodeJS.LTS -e --source winget --accept-package-agreements --accept-source-agreements --silent 2>&1 | Format-WingetLine
    if ($LASTEXITCODE -ne 0 -and $LASTEXITCODE -ne -1978335189) { "[X] Node.js 安装失败（winget 退出码 ${LASTEXITCODE}）"; exit 1 }
    Sync-Path
}
if (-not (Get-Command npm.cmd -ErrorAction SilentlyContinue)) { '[X] 找不到 npm：请重启电脑后再装一次'; exit 1 }

"[*] 查询 npm 上的 ${Package}"
$bin = "$(& npm.cmd view $Package bin --json 2>$null)"
if ($bin -notmatch '"dsh"') {
    "[X] 在 npm 上没有查到提供 dsh 命令的 ${Package} 版本（可能尚未发布，或网络不通），未安装任何东西"
    exit 1
}

"[*] npm install -g ${Package}"
& npm.cmd install -g $Package --no-fund 2>&1 | ForEach-Object { "$_" }
if ($LASTEXITCODE -ne 0) { "[X] npm 安装失败（退出码 ${LASTEXITCODE}）"; exit 1 }

if (Get-Command dsh -ErrorAction SilentlyContinue) {
    $ver = "$(& dsh --version 2>$null)".Trim()
    "[OK] DeepSeek Harness 安装完成：${ver}"
} else {
    '[!] 安装完成，但当前会话还找不到 dsh 命令：新开一个终端再运行 dsh --version'
}
exit 0
