# setup-steam.ps1 — installs Steam from the official winget source (Valve.Steam).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$ok = $false
Install-WingetPackage -Id 'Valve.Steam' -Name 'Steam' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }
exit 0
