# setup-chrome.ps1 — installs Google Chrome from the official winget source (Google.Chrome).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$ok = $false
Install-WingetPackage -Id 'Google.Chrome' -Name 'Google Chrome' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }
exit 0
