# setup-docker-desktop.ps1 — installs Docker Desktop from the official winget source (Docker.DockerDesktop).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$uacNotice = '[!] Docker Desktop 的安装程序需要管理员权限，可能弹出 UAC 确认框，请点「是」'
$ok = $false
Install-WingetPackage -Id 'Docker.DockerDesktop' -Name 'Docker Desktop' -Succeeded ([ref]$ok) -Notice $uacNotice
if (-not $ok) { exit 1 }
'[!] Docker Desktop 依赖 WSL 2：首次启动若提示缺少 WSL，先在本 Hub 装「WSL」并重启电脑'
exit 0
