# setup-vscode.ps1 — installs Visual Studio Code from the official winget source, adds a few
# recommended settings to the user settings.json (values already there are kept; the file is
# backed up first) and installs a recommended list of extensions from the VS Code Marketplace.
$Utf8 = New-Object System.Text.UTF8Encoding $false
[Console]::OutputEncoding = $Utf8
. (Join-Path $PSScriptRoot '..\common\winget.ps1')
. (Join-Path $PSScriptRoot '..\common\backup.ps1')
$Extensions = 'MS-CEINTL.vscode-language-pack-zh-hans', 'ms-python.python', 'ms-vscode.powershell', 'esbenp.prettier-vscode', 'EditorConfig.EditorConfig'
$Recommended = [ordered]@{ 'files.autoSave' = 'afterDelay'; 'files.encoding' = 'utf8'; 'editor.formatOnSave' = $true; 'editor.fontSize' = 14; 'terminal.integrated.defaultProfile.windows' = 'PowerShell' }
$failed = $false

$codeCmd = (Get-Command code.cmd -ErrorAction SilentlyContinue).Path
if ($codeCmd) {
    '[OK] 已检测到 VS Code，跳过安装'
} else {
    $ok = $false
    Install-WingetPackage -Id 'Microsoft.VisualStudioCode' -Name 'VS Code' -Succeeded ([ref]$ok)
    if (-not $ok) { exit 1 }
    $codeCmd = "$env:LOCALAPPDATA\Programs\Microsoft VS Code\bin\code.cmd", "$env:ProgramFiles\Microsoft VS Code\bin\code.cmd" |
        Where-Object { Test-Path -LiteralPath $_ } | Select-Object -First 1
}

'[*] 写入推荐设置'
$settingsPath = Join-Path $env:APPDATA 'Code\User\settings.json'
$current = [pscustomobject]@{}
$canWrite = $true
if (Test-Path -LiteralPath $settingsPath) {
    Backup-File -Path $settingsPath -Skipped '推荐设置未写入' -Succeeded ([ref]$canWrite)
    if (-not $canWrite) { $failed = $true }
    if ($canWrite) {
        try {
            $raw = [IO.File]::ReadAllText($settingsPath)
            if ($raw.Trim()) { $current = $raw | ConvertFrom-Json -ErrorAction Stop }
        } catch { $current = $null }
        if ($current -isnot [System.Management.Automation.PSCustomObject]) {
            '[!] 现有 settings.json 无法解析（可能含注释），保持不变'
            $canWrite = $false
        }
    }
}
if ($canWrite) {
    foreach ($k in $Recommended.Keys) {
        if ($current.PSObject.Properties.Name -notcontains $k) { $current | Add-Member -NotePropertyName $k -NotePropertyValue $Recommended[$k] }
    }
    try {
        New-Item -ItemType Directory -Force -Path (Split-Path $settingsPath) -ErrorAction Stop | Out-Null
        [IO.File]::WriteAllText($settingsPath, ($current | ConvertTo-Json -Depth 20), $Utf8)
        '[OK] 推荐设置已写入（你原有的设置保持不变）'
    } catch {
        "[X] 写入 ${settingsPath} 失败：$($_.Exception.Message)"
        $failed = $true
    }
}

if ($codeCmd) {
    foreach ($ext in $Extensions) {
        "[*] 安装扩展 ${ext}"
        & $codeCmd --install-extension $ext 2>&1 | ForEach-Object { "$_" }
        if ($LASTEXITCODE -ne 0) { "[!] 扩展 ${ext} 安装失败，可稍后在 VS Code 扩展面板里手动安装" }
    }
} else {
    '[X] 找不到 code 命令，扩展未安装：新开终端后再装一次'
    $failed = $true
}

if ($failed) { '[X] VS Code 配置没有全部完成：见上面的 [X] 行'; exit 1 }
'[OK] VS Code 配置完成'
exit 0
