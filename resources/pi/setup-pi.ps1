# setup-pi.ps1 — installs Pi, the coding agent CLI from the npm package @mariozechner/pi-coding-agent.
# Node.js LTS comes from the official winget source when node is missing or older than 20.6;
# npm checks the package's integrity. Everything printed also goes to
# %TEMP%\mirecastle-hub-pi-install.log.
$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8
. (Join-Path $PSScriptRoot '..\common\node.ps1')

$LogPath = Join-Path $env:TEMP 'mirecastle-hub-pi-install.log'
[IO.File]::WriteAllText($LogPath, "Pi 安装日志 $(Get-Date -Format 'yyyy-MM-dd HH:mm:ss')`r`n", $Utf8)
function Log([string]$Line) { $Line; [IO.File]::AppendAllText($LogPath, "$Line`r`n", $Utf8) }

Sync-Path
if (Get-Command pi -ErrorAction SilentlyContinue) {
    $ver = ("$(& pi --version 2>$null)".Trim() -split '\s+')[0]
    Log "[OK] Pi already installed: ${ver}"
    exit 0
}

$ok = $false
Initialize-NodeJs -Minimum '20.6' -FullVersion -Succeeded ([ref]$ok) | ForEach-Object { Log $_ }
if (-not $ok) { exit 1 }

Install-NpmPackage -Package '@mariozechner/pi-coding-agent' -Succeeded ([ref]$ok) | ForEach-Object { Log $_ }
if (-not $ok) { exit 1 }

if (Get-Command pi -ErrorAction SilentlyContinue) {
    $ver = "$(& pi --version 2>$null)".Trim()
    Log "[OK] Pi 安装完成：${ver}"
} else {
    Log '[!] 安装完成，但当前会话还找不到 pi 命令：新开一个终端再运行 pi --version'
}
exit 0
