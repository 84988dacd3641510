# setup-wsl.ps1 — installs the Windows Subsystem for Linux with the Ubuntu distribution
# (wsl --install -d Ubuntu --no-launch). Only that command runs as administrator (one UAC
# prompt); its output is shown here as it comes. Windows may need a restart before Ubuntu can
# be opened from the Start menu for its first-time set-up.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
$env:WSL_UTF8 = '1'   # have wsl.exe write UTF-8 instead of UTF-16

# wsl.exe redraws a spinner and its progress bar ("[=====   45.0%   ]") with carriage returns,
# and older builds ignore WSL_UTF8: drop the NUL bytes and the redraws, keep the real text.
filter Format-WslLine {
    $t = ("$_" -replace "`0", '') -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*\[?[=\s]*\d+(\.\d+)?%[=\s]*\]?\s*$' -and $t -notmatch '^\s*[-\\|/]\s*$') { $t.TrimEnd() }
}

# Windows features that wsl --install turns on need a restart, and so do some updates; until
# then WSL cannot start.
function Test-RestartPending {
    (Test-Path -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Component Based Servicing\RebootPending') -or
    (Test-Path -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\RebootRequired')
}

# The lines the elevated run has written to $Path so far, split at line feeds (UTF-16 when
# wsl.exe ignored WSL_UTF8). The file stays open for writing by that run.
function Read-RunOutput([string]$Path) {
    if (-not (Test-Path -LiteralPath $Path)) { return }
    $stream = New-Object IO.FileStream($Path, [IO.FileMode]::Open, [IO.FileAccess]::Read, [IO.FileShare]::ReadWrite)
    try {
        $bytes = New-Object byte[] $stream.Length
        $read = $stream.Read($bytes, 0, $bytes.Length)
    } finally { $stream.Dispose() }
    $encoding = if ($read -ge 2 -and $bytes[1] -eq 0) { [Text.Encoding]::Unicode } else { [Text.Encoding]::UTF8 }
    $encoding.GetString($bytes, 0, $read) -split "`n"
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

'[*] wsl --install -d Ubuntu --no-launch（要下载几百 MB，请耐心等待）：需要管理员权限，请在 UAC 确认框里点「是」'
$output = Join-Path $env:TEMP "mirecastle-hub-wsl-install-$PID.txt"
try {
    $run = Start-Process -FilePath 'cmd.exe' -ArgumentList "/d /s /c `"set WSL_UTF8=1&& wsl.exe --install -d Ubuntu --no-launch > `"$output`" 2>&1`"" -Verb RunAs -WindowStyle Hidden -PassThru -ErrorAction Stop
} catch {
    "[X] 没能以管理员身份运行 wsl --install（UAC 确认框被取消？），未安装任何东西：$($_.Exception.Message)"
    exit 1
}
$null = $run.Handle   # keeps the process handle, so that the exit code can be read afterwards
$shown = 0
do {
    $finished = $run.WaitForExit(1000)
    $lines = @(Read-RunOutput $output)
    $complete = if ($finished) { $lines.Count } else { $lines.Count - 1 }   # the last one may be unfinished
    for (; $shown -lt $complete; $shown++) { $lines[$shown] | Format-WslLine }
} until ($finished)
$code = $run.ExitCode
Remove-Item -LiteralPath $output -ErrorAction SilentlyContinue

if ($code -ne 0) {
    if (Test-RestartPending) {
        '[!] 先重启电脑：Windows 还有一次没完成的重启（多半是刚开启的 WSL 组件），重启后再点一次安装'
    } else {
        "[X] wsl --install 失败（退出码 ${code}，$('0x{0:X8}' -f $code)）：如果上面提到虚拟化，请在 BIOS/UEFI 里开启虚拟化（Intel VT-x / AMD-V）后再试"
    }
    exit 1
}
'[OK] WSL 与 Ubuntu 已安装'
if (Test-RestartPending) {
    '[!] 先重启电脑，然后从开始菜单打开 Ubuntu，按提示设置用户名和密码'
} else {
    '[!] 从开始菜单打开 Ubuntu，按提示设置用户名和密码'
}
exit 0
