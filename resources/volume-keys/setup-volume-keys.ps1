# setup-volume-keys.ps1 — turns PgUp into Volume Up and PgDn into Volume Down through the
# Windows "Scancode Map" registry value (no program keeps running in the background).
# Writing under HKLM needs administrator rights; the mapping takes effect after signing out
# and in again, or after a restart.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false

$Key = 'HKLM:\SYSTEM\CurrentControlSet\Control\Keyboard Layout'
# 8-byte header, entry count 3 (two mappings + terminator), then each entry as
# "new scancode, old scancode": E0 30 Volume Up <- E0 49 PgUp, E0 2E Volume Down <- E0 51 PgDn.
[byte[]]$Map = 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0x30, 0xE0, 0x49, 0xE0, 0x2E, 0xE0, 0x51, 0xE0, 0, 0, 0, 0

$principal = New-Object Security.Principal.WindowsPrincipal ([Security.Principal.WindowsIdentity]::GetCurrent())
if (-not $principal.IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)) {
    '[X] 需要管理员权限才能写入 HKLM：请右键 Mirecastle Hub →「以管理员身份运行」，再点一次安装'
    exit 1
}

'[*] 读取现有的 Scancode Map'
$old = (Get-ItemProperty -LiteralPath $Key -Name 'Scancode Map' -ErrorAction SilentlyContinue).'Scancode Map'
$newHex = ($Map | ForEach-Object { $_.ToString('X2') }) -join ' '
if ($old) {
    $oldHex = ($old | ForEach-Object { $_.ToString('X2') }) -join ' '
    if ($oldHex -eq $newHex) {
        '[OK] 映射已存在，无需改动（already latest）'
        exit 0
    }
    "[!] 已有别的键位映射，将被替换。原值（手动还原时用）：${oldHex}"
}

'[*] 写入 PgUp → 音量加、PgDn → 音量减'
try {
    New-ItemProperty -LiteralPath $Key -Name 'Scancode Map' -PropertyType Binary -Value $Map -Force -ErrorAction Stop | Out-Null
} catch {
    "[X] 写入注册表失败：$($_.Exception.Message)"
    exit 1
}
"[OK] 已写入 Scancode Map = ${newHex}"
'[!] 注销重登或重启电脑后生效'
exit 0
