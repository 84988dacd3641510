# setup-dsh.ps1 — installs DeepSeek Harness (the `dsh` command) from the npm package
# deepseek-harness. Node.js LTS comes from the official winget source when node is missing
# or older than 20; npm checks the package's integrity. The package name is checked first:
# until a release that provides the `dsh` command is published there, nothing is installed.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\node.ps1')

$Package = 'deepseek-harness'

Sync-Path
if (Get-Command dsh -ErrorAction SilentlyContinue) {
    $ver = ("$(& dsh --version 2>$null)".Trim() -split '\s+')[0]
    "[OK] DeepSeek Harness already installed: ${ver}"
    exit 0
}

$ok = $false
Initialize-NodeJs -Minimum '20.0' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }

"[*] 查询 npm 上的 ${Package}"
$bin = "$(& npm.cmd view $Package bin --json 2>$null)"
if ($bin -notmatch '"dsh"') {
    "[X] 在 npm 上没有查到提供 dsh 命令的 ${Package} 版本（可能尚未发布，或网络不通），未安装任何东西"
    exit 1
}

Install-NpmPackage -Package $Package -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }

if (Get-Command dsh -ErrorAction SilentlyContinue) {
    $ver = "$(& dsh --version 2>$null)".Trim()
    "[OK] DeepSeek Harness 安装完成：${ver}"
} else {
    '[!] 安装完成，但当前会话还找不到 dsh 命令：新开一个终端再运行 dsh --version'
}
exit 0
