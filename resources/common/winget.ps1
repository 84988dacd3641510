# winget.ps1 — shared by the setup scripts that install from the official winget source, which
# checks each installer's SHA-256 hash before running it. A script dot-sources it with
#     . (Join-Path $PSScriptRoot '..\common\winget.ps1')
# Every winget install of every script goes through Install-WingetPackage, so that winget's exit
# codes are read in one place. The functions here only print lines and never prompt; the
# calling script chooses its exit code.

# winget redraws a spinner and progress bars with carriage returns: keep only the real text.
filter Format-WingetLine {
    $t = "$_" -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*[-\\|/]\s*$' -and $t -notmatch '[█▒]') { $t.TrimEnd() }
}

# Installs package $Id (named $Name in the messages) and prints a tagged line for the outcome.
# $Succeeded.Value becomes $true when the package is there afterwards: just installed, already
# installed (this or another version), or waiting only for a restart. $Notice is printed once
# winget has been found, right before the install; $NotFoundHint is added to the line for a
# package the source does not have.
function Install-WingetPackage {
    param([string]$Id, [string]$Name, [ref]$Succeeded, [string]$Notice = '', [string]$NotFoundHint = '')
    $Succeeded.Value = $false
    if (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
        '[X] 未找到 winget：请先在 Microsoft Store 安装或更新「应用安装程序」（App Installer）'
        return
    }
    if ($Notice) { $Notice }

    "[*] winget install --id ${Id}（${Name}）"
    winget install --id $Id -e --source winget --accept-package-agreements --accept-source-agreements --silent --disable-interactivity 2>&1 | Format-WingetLine
    $code = $LASTEXITCODE

    # winget's result codes are 0x8A15xxxx, which PowerShell reads as negative numbers.
    if ($code -eq 0) {
        "[OK] ${Name} 安装完成"
    } elseif ($code -eq -1978335189 -or $code -eq -1978335135) {
        # 0x8A15002B no applicable upgrade, 0x8A150061 already installed
        "[OK] ${Name} 已装，无需重装（No available upgrade found）"
    } elseif ($code -eq -1978334963) {
        # 0x8A15010D another version is already installed
        "[OK] ${Name} 已装有另一个版本，保持不变"
    } elseif ($code -eq -1978334967) {
        # 0x8A150109 a restart finishes the install
        "[!] ${Name} 已安装，重启电脑后完成"
    } elseif ($code -eq -1978335212) {
        # 0x8A150014 no such package in the source
        if ($NotFoundHint) { "[X] winget 源里找不到 ${Id}：${NotFoundHint}" } else { "[X] winget 源里找不到 ${Id}" }
        return
    } elseif ($code -eq -1978334964) {
        # 0x8A15010C cancelled
        "[X] ${Name} 的安装被取消（UAC 确认框点了「否」，或安装程序被关掉了），可以再点一次安装"
        return
    } elseif ($code -eq -1978335215) {
        # 0x8A150011 the download does not match the hash in the source
        "[X] ${Name} 安装包的哈希校验不通过，已拒绝安装：下载可能被篡改或不完整，稍后再试"
        return
    } elseif ($code -eq -1978335174 -or $code -eq -1978334961) {
        # 0x8A15003A winget blocked by group policy, 0x8A15010F the installer blocked by policy
        "[X] ${Name} 的安装被系统策略阻止：请联系这台电脑的管理员"
        return
    } else {
        "[X] ${Name} 安装失败（winget 退出码 ${code}，$('0x{0:X8}' -f $code)）"
        return
    }
    $Succeeded.Value = $true
}
