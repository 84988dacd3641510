# setup-uv.ps1 — installs uv from the official winget source (astral-sh.uv).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$ok = $false
Install-WingetPackage -Id 'astral-sh.uv' -Name 'uv' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }
'[!] 新开一个终端让 PATH 生效，然后运行 uv --version 确认'
exit 0
