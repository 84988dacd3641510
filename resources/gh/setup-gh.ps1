# setup-gh.ps1 — installs GitHub CLI from the official winget source (GitHub.cli).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$ok = $false
Install-WingetPackage -Id 'GitHub.cli' -Name 'GitHub CLI' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }
'[!] 新开一个终端让 PATH 生效，然后运行 gh auth login 登录'
exit 0
