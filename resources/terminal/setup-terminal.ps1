# setup-terminal.ps1 — sets up the terminal: installs Windows Terminal and PowerShell 7 from the
# official winget source (skipped when already there), adds the Ayu colour scheme through a
# Terminal fragment (your settings.json is not touched) and a two-line prompt to the
# PowerShell 7 profile (the profile is backed up first; a profile that already sets a prompt
# of its own, or is saved as UTF-16, is left alone). Everything stays in your own profile.
$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8
. (Join-Path $PSScriptRoot '..\common\winget.ps1')
. (Join-Path $PSScriptRoot '..\common\backup.ps1')
$failed = $false

# The line to print instead of appending the prompt to the profile $Path, or '' when it may be
# appended. Throws when the profile cannot be read.
function Get-PromptSkipLine([string]$Path) {
    if (-not (Test-Path -LiteralPath $Path)) { return '' }
    $bytes = [IO.File]::ReadAllBytes($Path)
    # UTF-16, with its byte-order mark or without (ASCII text with every other byte zero):
    # appended UTF-8 would corrupt it.
    if ($bytes.Length -ge 2 -and (($bytes[0] -eq 0xFF -and $bytes[1] -eq 0xFE) -or ($bytes[0] -eq 0xFE -and $bytes[1] -eq 0xFF) -or $bytes[0] -eq 0 -or $bytes[1] -eq 0)) {
        return '[!] 跳过提示符：profile 是 UTF-16 编码，追加 UTF-8 文本会损坏它；可在编辑器里把它另存为 UTF-8 后再装一次'
    }
    $text = [IO.File]::ReadAllText($Path, $Utf8)
    if ($text.Contains('# >>> mirecastle-hub prompt >>>')) { return '[OK] 提示符已存在，跳过' }
    # A prompt of the user's own (a prompt function, oh-my-posh or starship) on a line that is
    # not a comment: ours would override it.
    if ($text -match '(?im)^[^#\r\n]*?(function\s+(?:global:|script:)?prompt\b|oh-my-posh|starship)') {
        return "[!] 跳过提示符：profile 里已有你自己的提示符设置（$($Matches[1])），不覆盖它"
    }
    ''
}

foreach ($pkg in @{ Id = 'Microsoft.WindowsTerminal'; Name = 'Windows Terminal'; Cmd = 'wt' }, @{ Id = 'Microsoft.PowerShell'; Name = 'PowerShell 7'; Cmd = 'pwsh' }) {
    if (Get-Command $pkg.Cmd -ErrorAction SilentlyContinue) { "[OK] $($pkg.Name) 已存在，跳过"; continue }
    $ok = $false
    Install-WingetPackage -Id $pkg.Id -Name $pkg.Name -Succeeded ([ref]$ok)
    if (-not $ok) { $failed = $true }
}

'[*] 写入 Ayu 配色（Terminal fragment）'
$fragmentDir = Join-Path $env:LOCALAPPDATA 'Microsoft\Windows Terminal\Fragments\MirecastleHub'
try {
    New-Item -ItemType Directory -Force -Path $fragmentDir -ErrorAction Stop | Out-Null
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
} catch {
    "[X] 写入配色失败：$($_.Exception.Message)"
    $failed = $true
}

'[*] 写入双行提示符（PowerShell 7 profile）'
$profilePath = Join-Path ([Environment]::GetFolderPath('MyDocuments')) 'PowerShell\Microsoft.PowerShell_profile.ps1'
try {
    $skipLine = Get-PromptSkipLine $profilePath
} catch {
    $skipLine = "[X] 读取 ${profilePath} 失败，提示符未写入：$($_.Exception.Message)"
    $failed = $true
}
if ($skipLine) {
    $skipLine
} else {
    $backedUp = $false
    Backup-File -Path $profilePath -Skipped '提示符未写入' -Succeeded ([ref]$backedUp)
    if (-not $backedUp) { $failed = $true }
    if ($backedUp) {
        try {
            New-Item -ItemType Directory -Force -Path (Split-Path $profilePath) -ErrorAction Stop | Out-Null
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
        } catch {
            "[X] 写入 ${profilePath} 失败：$($_.Exception.Message)"
            $failed = $true
        }
    }
}

if ($failed) { '[X] 终端配置没有全部完成：见上面的 [X] 行'; exit 1 }
'[OK] 终端配置完成'
exit 0
