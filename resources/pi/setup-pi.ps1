# setup-pi.ps1 — installs Pi, the coding agent CLI from the npm package @mariozechner/pi-coding-agent.
# Node.js LTS comes from the official winget source when node is missing or older than 20.6;
# npm checks the package's integrity. Everything printed also goes to
# %TEMP%\mirecastle-hub-pi-install.log.
$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8

$LogPath = Join-Path $env:TEMP 'mirecastle-hub-pi-install.log'
[IO.File]::WriteAllText($LogPath, "Pi 安装日志 $(Get-Date -Format 'yyyy-MM-dd HH:mm:ss')`r`n", $Utf8)
function Log([string]$Line) { $Line; [IO.File]::AppendAllText($LogPath, "$Line`r`n", $Utf8) }
function Sync-Path { $env:Path = [Environment]::GetEnvironmentVariable('Path', 'Machine') + ';' + [Environment]::GetEnvironmentVariable('Path', 'User') + ";$env:APPDATA\npm" }
filter Format-WingetLine {
    $t = "$_" -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*[-\\|/]\s*$' -and $t -notmatch '[█▒]') { $t.TrimEnd() }
}

Sync-Path
if (Get-Command pi -ErrorAction SilentlyContinue) {
    $ver = ("$(& pi --version 2>$null)".Trim() -split '\s+')[0]
    Log "[OK] Pi already installed: ${ver}"
    exit 0
}

$nodeOk = $false
if ((Get-Command node -ErrorAction SilentlyContinue) -and ("$(& node --version)" -match '^v(\d+)\.(\d+)')) {
    $nodeOk = [int]$Matches[1] -gt 20 -or ([int]$Matches[1] -eq 20 -and [int]$Matches[2] -ge 6)
}
if ($nodeOk) {
    Log "[OK] Node.js 可用（$(& node --version)）"
} elseif (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
    Log '[X] 需要 Node.js 20.6 以上，但未找到 winget：请先在 Microsoft Store 安装「应用安装程序」（App Installer）'
    exit 1
} else {
    Log '[*] winget install --id OpenJS.NodeJS.LTS（Node.js LTS，可能弹出 UAC 确认框）'
    winget install --id OpenJS.NodeJS.LTS -e --source winget --accept-package-agreements --accept-source-agreements --silent 2>&1 |
        Format-WingetLine | ForEach-Object { Log $_ }
    if ($LASTEXITCODE -ne 0 -and $LASTEXITCODE -ne -1978335189) { Log "[X] Node.js 安装失败（winget 退出码 ${LASTEXITCODE}）"; exit 1 }
    Sync-Path
}
if (-not (Get-Command npm.cmd -ErrorAction SilentlyContinue)) { Log '[X] 找不到 npm：请重启电脑后再装一次'; exit 1 }

Log '[*] npm install -g @mariozechner/pi-coding-agent'
& npm.cmd install -g '@mariozechner/pi-coding-agent' --no-fund 2>&1 | ForEach-Object { Log "$_" }
if ($LASTEXITCODE -ne 0) { Log "[X] npm 安装失败（退出码 ${LASTEXITCODE}）"; exit 1 }

if (Get-Command pi -ErrorAction SilentlyContinue) {
    $ver = "$(& pi --version 2>$null)".Trim()
    Log "[OK] Pi 安装完成：${ver}"
} else {
    Log '[!] 安装完成，但当前会话还找不到 pi 命令：新开一个终端再运行 pi --version'
}
exit 0
