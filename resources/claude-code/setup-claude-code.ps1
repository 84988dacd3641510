# setup-claude-code.ps1 — installs Claude Code, the npm package @anthropic-ai/claude-code.
# Node.js LTS comes from the official winget source when node is missing or older than 18;
# npm checks the package's integrity. The provider settings are written by the Hub itself, so
# this script only reports which ones it was given and never prints the API key.
# Everything it prints also goes to %TEMP%\mirecastle-hub-claude-code-install.log.
$keyGiven = [bool]$env:ANTHROPIC_AUTH_TOKEN
# The key is not needed here: drop it before anything is started, so that winget, npm and the
# package scripts npm runs never see it.
Remove-Item -LiteralPath 'Env:ANTHROPIC_AUTH_TOKEN' -ErrorAction SilentlyContinue

$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8
. (Join-Path $PSScriptRoot '..\common\node.ps1')
$LogPath = Join-Path $env:TEMP 'mirecastle-hub-claude-code-install.log'
[IO.File]::WriteAllText($LogPath, "Claude Code 安装日志 $(Get-Date -Format 'yyyy-MM-dd HH:mm:ss')`r`n", $Utf8)
function Log([string]$Line) { $Line; [IO.File]::AppendAllText($LogPath, "$Line`r`n", $Utf8) }

Log '[*] provider 配置（由 Hub 写入 ~/.claude/settings.json，本脚本不保存）'
foreach ($n in 'ANTHROPIC_BASE_URL', 'ANTHROPIC_MODEL', 'ANTHROPIC_SMALL_FAST_MODEL') {
    $v = [Environment]::GetEnvironmentVariable($n)
    if ($v) { Log ('    {0} = {1}' -f $n, ($v -replace '[\x00-\x1F]', ' ')) } else { Log "    ${n}：未填" }
}
if ($keyGiven) { Log '    ANTHROPIC_AUTH_TOKEN：已提供（不显示）' } else { Log '    ANTHROPIC_AUTH_TOKEN：未填' }

Sync-Path
if (-not (Get-Command git -ErrorAction SilentlyContinue)) {
    Log '[!] 未检测到 Git for Windows：Claude Code 在 Windows 上需要 Git Bash，可运行 winget install --id Git.Git -e --source winget'
}
if (Get-Command claude -ErrorAction SilentlyContinue) {
    $ver = ("$(& claude --version 2>$null)".Trim() -split '\s+')[0]
    Log "[OK] Claude Code already installed: ${ver}"
    exit 0
}

$ok = $false
Initialize-NodeJs -Minimum '18.0' -Succeeded ([ref]$ok) | ForEach-Object { Log $_ }
if (-not $ok) { exit 1 }

Install-NpmPackage -Package '@anthropic-ai/claude-code' -Succeeded ([ref]$ok) | ForEach-Object { Log $_ }
if (-not $ok) { exit 1 }

if (Get-Command claude -ErrorAction SilentlyContinue) {
    $ver = "$(& claude --version 2>$null)".Trim()
    Log "[OK] Claude Code 安装完成：${ver}"
} else {
    Log '[!] 安装完成，但当前会话还找不到 claude 命令：新开一个终端再运行 claude --version'
}
exit 0
