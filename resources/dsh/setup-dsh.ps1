# setup-dsh.ps1 — installs DeepSeek Harness (the `dsh` command) from the npm package
# deepseek-harness, at one pinned release whose integrity is checked before npm runs anything
# of it. Node.js LTS comes from the official winget source when node is missing or older
# than 20.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\node.ps1')

$Package = 'deepseek-harness'
# The release to install and the integrity npm reports for it ("sha512-…"). Whatever is
# published under the name later is never installed unchecked. The name holds only a
# placeholder without the dsh command so far: both stay empty until a real release has been
# checked, and until then the script installs nothing.
$PinnedVersion = ''
$PinnedIntegrity = ''

Sync-Path
if (Get-Command dsh -ErrorAction SilentlyContinue) {
    $ver = ("$(& dsh --version 2>$null)".Trim() -split '\s+')[0]
    "[OK] DeepSeek Harness already installed: ${ver}"
    exit 0
}

if (-not $PinnedVersion) {
    "[X] DeepSeek Harness 还没有正式发布：npm 上的 ${Package} 目前只是占位包，没有 dsh 命令，未安装任何东西"
    exit 1
}

$ok = $false
Initialize-NodeJs -Minimum '20.0' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }

"[*] 核对 npm 上 ${Package}@${PinnedVersion} 的完整性校验值"
$integrity = "$(& npm.cmd view "${Package}@${PinnedVersion}" dist.integrity 2>$null)".Trim()
if ($integrity -cne $PinnedIntegrity) {
    "[X] npm 上 ${Package}@${PinnedVersion} 的校验值与本脚本固定的不一致（或查询失败），未安装任何东西"
    exit 1
}

Install-NpmPackage -Package "${Package}@${PinnedVersion}" -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }

if (Get-Command dsh -ErrorAction SilentlyContinue) {
    $ver = "$(& dsh --version 2>$null)".Trim()
    "[OK] DeepSeek Harness 安装完成：${ver}"
} else {
    '[!] 安装完成，但当前会话还找不到 dsh 命令：新开一个终端再运行 dsh --version'
}
exit 0
