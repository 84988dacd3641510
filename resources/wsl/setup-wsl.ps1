# setup-wsl.ps1 — installs the Windows Subsystem for Linux with the Ubuntu distribution
# (wsl --install -d Ubuntu --no-launch). Needs administrator rights; Windows may need a
# restart before Ubuntu can be opened from the Start menu for its first-time set-up.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
$env:WSL_UTF8 = '1'   # have wsl.exe write UTF-8 instead of UTF-16 into the pipe

# Older wsl.exe builds ignore WSL_UTF8: drop their NUL bytes and progress redraws.
filter Format-WslLine {
    $t = ("$_" -replace "`0", '') -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t) { $t.TrimEnd() }
}

$principal = New-Object Security.Principal.WindowsPrincipal ([Security.Principal.WindowsIdentity]::GetCurrent())
if (-not $principal.IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)) {
    '[X] 安装 WSL 需要管理员权限：请右键 Mirecastle Hub →「以管理员身份运行」，再点一次安装'
    exit 1
}
if (-not (Get-Command wsl.exe -ErrorAction SilentlyContinue)) {
    '[X] 找不到 wsl.exe：需要 Windows 10 2004（内部版本 19041）或更新的系统'
    exit 1
}

'[*] 检查已装的发行版'
$distros = @(& wsl.exe --list --quiet 2>$null | Format-WslLine)
if ($LASTEXITCODE -eq 0 -and ($distros -match '^Ubuntu')) {
    "[OK] WSL 与 Ubuntu 已装，无需重装（already latest）：$($distros -join ', ')"
    exit 0
}

'[*] wsl --install -d Ubuntu --no-launch（要下载几百 MB，请耐心等待）'
& wsl.exe --install -d Ubuntu --no-launch 2>&1 | Format-WslLine
$code = $LASTEXITCODE
if ($code -ne 0) {
    "[X] wsl --install 失败（退出码 ${code}）：确认 BIOS 里已开启虚拟化，或重启后再试"
    exit 1
}
'[OK] WSL 与 Ubuntu 已安装'
'[!] 若上面提示需要重启，请先重启电脑；之后从开始菜单打开 Ubuntu，按提示设置用户名和密码'
exit 0
