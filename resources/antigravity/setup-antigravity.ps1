# setup-antigravity.ps1 — installs Antigravity from the official winget source (Google.Antigravity).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$ok = $false
Install-WingetPackage -Id 'Google.Antigravity' -Name 'Antigravity' -Succeeded ([ref]$ok) -NotFoundHint '可到 Antigravity 官网下载安装包'
if (-not $ok) { exit 1 }
exit 0
