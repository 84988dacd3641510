# winget.ps1 — shared by the setup scripts that install from the official winget source, which
# checks each installer's SHA-256 hash before running it. A script dot-sources it with
#     . (Join-Path $PSScriptRoot '..\common\winget.ps1')
# The functions here only print lines and never prompt; the calling script chooses its exit code.

# winget redraws a spinner and progress bars with carriage returns: keep only the real text.
filter Format-WingetLine {
    $t = "$_" -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*[-\\|/]\s*$' -and $t -notmatch '[█▒]') { $t.TrimEnd() }
}

# Runs `winget install` for package $Id from the official source without any prompt and prints
# its output; winget's exit code is left in $LASTEXITCODE.
function Invoke-WingetInstall {
    param([string]$Id)
    winget install --id $Id -e --source winget --accept-package-agreements --accept-source-agreements --silent 2>&1 | Format-WingetLine
}

# Installs package $Id (named $Name in the messages) and prints a tagged line for the outcome.
# $Succeeded.Value becomes $true when the package is there afterwards: just installed, already
# installed, or waiting only for a restart. $Notice is printed once winget has been found, right
# before the install; $NotFoundHint is added to the line for a package the source does not have.
function Install-WingetPackage {
    param([string]$Id, [string]$Name, [ref]$Succeeded, [string]$Notice = '', [string]$NotFoundHint = '')
    $Succeeded.Value = $false
    if (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
        '[X] 未找到 winget：请先在 Microsoft Store 安装或更新「应用安装程序」（App Installer）'
        return
    }
    if ($Notice) { $Notice }

    "[*] winget install --id ${Id}（${Name}）"
    Invoke-WingetInstall -Id $Id
    $code = $LASTEXITCODE

    # -1978335189: no applicable upgrade, -1978335135: already installed,
    # -1978334967: restart needed to finish, -1978335212: no such package in the source.
    if ($code -eq 0) {
        "[OK] ${Name} 安装完成"
    } elseif ($code -eq -1978335189 -or $code -eq -1978335135) {
        "[OK] ${Name} 已装，无需重装（No available upgrade found）"
    } elseif ($code -eq -1978334967) {
        "[!] ${Name} 已安装，重启电脑后完成"
    } elseif ($code -eq -1978335212) {
        if ($NotFoundHint) { "[X] winget 源里找不到 ${Id}：${NotFoundHint}" } else { "[X] winget 源里找不到 ${Id}" }
        return
    } else {
        "[X] ${Name} 安装失败（winget 退出码 ${code}）"
        return
    }
    $Succeeded.Value = $true
}
