# setup-uv.ps1 — installs uv from the official winget source (astral-sh.uv).
# winget checks the installer's SHA-256 hash before running it. Never prompts; output lines
# are tagged [*] step, [OK] success, [!] warning, [X] error; exit code 0 means success.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false

$Name = 'uv'
$Id = 'astral-sh.uv'

# winget redraws a spinner and progress bars with carriage returns: keep only the real text.
filter Format-WingetLine {
    $t = "$_" -split "`r" | Where-Object { $_.Trim() } | Select-Object -Last 1
    if ($t -and $t -notmatch '^\s*[-\\|/]\s*$' -and $t -notmatch '[█▒]') { $t.TrimEnd() }
}

if (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
    '[X] 未找到 winget：请先在 Microsoft Store 安装或更新「应用安装程序」（App Installer）'
    exit 1
}

"[*] winget install --id ${Id}（${Name}）"
winget install --id $Id -e --source winget --accept-package-agreements --accept-source-agreements --silent 2>&1 | Format-WingetLine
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
    "[X] winget 源里找不到 ${Id}"
    exit 1
} else {
    "[X] ${Name} 安装失败（winget 退出码 ${code}）"
    exit 1
}
'新开一个终端让 PATH 生效，然后运行 uv --version 确认'
exit 0
