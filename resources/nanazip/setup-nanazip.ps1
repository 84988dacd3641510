# setup-nanazip.ps1 — installs NanaZip from the official winget source (M2Team.NanaZip).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\winget.ps1')

$ok = $false
Install-WingetPackage -Id 'M2Team.NanaZip' -Name 'NanaZip' -Succeeded ([ref]$ok)
if (-not $ok) { exit 1 }
exit 0
