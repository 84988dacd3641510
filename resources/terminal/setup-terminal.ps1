# setup-terminal.ps1 — sets up the terminal: installs Windows Terminal and PowerShell 7 from the
# official winget source (skipped when already there), adds the Ayu colour scheme through a
# Terminal fragment (your settings.json is not touched) and a two-line prompt to the
# PowerShell 7 profile (the profile is backed up first).
$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8
. (Join-Path $PSScriptRoot '..\common\winget.ps1')
$failed = $false
foreach ($pkg in @{ Id = 'Microsoft.WindowsTerminal'; Cmd = 'wt' }, @{ Id = 'Microsoft.PowerShell'; Cmd = 'pwsh' }) {
    if (Get-Command $pkg.Cmd -ErrorAction SilentlyContinue) { "[OK] $($pkg.Id) 已存在，跳过"; continue }
    if (-not (Get-Command winget -ErrorAction SilentlyContinue)) { '[X] 未找到 winget：请先安装「应用安装程序」（App Installer）'; exit 1 }
    "[*] winget install --id $($pkg.Id)"
    Invoke-WingetInstall -Id $pkg.Id
    if ($LASTEXITCODE -eq 0 -or $LASTEXITCODE -eq -1978335189) { "[OK] $($pkg.Id) 安装完成" } else {
        "[X] $($pkg.Id) 安装失败（winget 退出码 ${LASTEXITCODE}）"; $failed = $true
    }
}

'[*] 写入 Ayu 配色（Terminal fragment）'
$fragmentDir = Join-Path $env:LOCALAPPDATA 'Microsoft\Windows Terminal\Fragments\MirecastleHub'
New-Item -ItemType Directory -Force -Path $fragmentDir | Out-Null
[IO.File]::WriteAllText((Join-Path $fragmentDir 'ayu.json'), @'
{
  "profiles": [
    { "updates": "{574e775e-4f2a-5b96-ac1e-a2962a402336}", "colorScheme": "Ayu" },
    { "updates": "{61c54bbd-c2c6-5271-96e7-009a87ff44bf}", "colorScheme": "Ayu" }
  ],
  "schemes": [ {
    "name": "Ayu", "background": "#0B0E14", "foreground": "#BFBDB6", "cursorColor": "#E6B450", "selectionBackground": "#273747",
    "black": "#01060E", "red": "#EA6C73", "green": "#7FD962", "yellow": "#F9AF4F", "blue": "#53BDFA", "purple": "#CDA1FA", "cyan": "#90E1C6", "white": "#C7C7C7",
    "brightBlack": "#686868", "brightRed": "#F07178", "brightGreen": "#AAD94C", "brightYellow": "#FFB454", "brightBlue": "#59C2FF", "brightPurple": "#D2A6FF", "brightCyan": "#95E6CB", "brightWhite": "#FFFFFF"
  } ]
}
'@, $Utf8)
'[OK] 配色已写入（PowerShell 7 与 Windows PowerShell 两个终端配置）'
'[*] 写入双行提示符（PowerShell 7 profile）'
$profilePath = Join-Path ([Environment]::GetFolderPath('MyDocuments')) 'PowerShell\Microsoft.PowerShell_profile.ps1'
if ((Test-Path -LiteralPath $profilePath) -and (Select-String -LiteralPath $profilePath -SimpleMatch '# >>> mirecastle-hub prompt' -Quiet)) {
    '[OK] 提示符已存在，跳过'
} else {
    if (Test-Path -LiteralPath $profilePath) { Copy-Item -LiteralPath $profilePath -Destination "${profilePath}.bak.$(Get-Date -Format 'yyyyMMdd-HHmmss')" }
    New-Item -ItemType Directory -Force -Path (Split-Path $profilePath) | Out-Null
    [IO.File]::AppendAllText($profilePath, @'

# >>> mirecastle-hub prompt >>>
function prompt {
    $e = [char]27
    $branch = if (Get-Command git -ErrorAction SilentlyContinue) { git branch --show-current 2>$null }
    $top = "$e[38;2;89;194;255m$($PWD.Path)$e[0m" + $(if ($branch) { " $e[38;2;255;180;84m($branch)$e[0m" })
    "`n$top`n$e[38;2;170;217;76m❯$e[0m "
}
# <<< mirecastle-hub prompt <<<
'@ + "`r`n", $Utf8)
    "[OK] 提示符已写入 ${profilePath}"
}
if ($failed) { exit 1 }
exit 0
