# setup-volume-keys.ps1 — turns PgUp into Volume Up and PgDn into Volume Down through the
# Windows "Scancode Map" registry value (no program keeps running in the background). Mappings
# of other keys are kept, and the old value is first saved to a .reg file that restores it.
# Only the registry write runs as administrator (one UAC prompt); the mapping takes effect
# after signing out and in again, or after a restart.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false

$RegKey = 'HKLM\SYSTEM\CurrentControlSet\Control\Keyboard Layout'
$PsKey = 'HKLM:\SYSTEM\CurrentControlSet\Control\Keyboard Layout'
$ValueName = 'Scancode Map'
# Our two entries as reg prints binary data. An entry is the new scancode, then the key's own,
# each a little-endian word: Volume Up (E0 30) for PgUp (E0 49), Volume Down (E0 2E) for PgDn (E0 51).
$Wanted = '30E049E0', '2EE051E0'

# Merges the entries $Wanted into the Scancode Map $Current, both written as reg prints binary
# data (two hex digits a byte; '' when there is no map). A map is an 8-byte zero header, the
# number of entries plus one as a 32-bit little-endian number, the 4-byte entries and a 4-byte
# zero terminator. Entries for other keys stay as they are, an entry that maps one of our keys
# to something else gives way, and missing entries are added at the end. Returns the new map,
# or '' when $Current holds every wanted entry already. Throws when $Current is no valid map.
function Merge-ScancodeMap {
    param([string]$Current, [string[]]$Wanted)
    $entries = @()
    if ($Current) {
        if (-not ($Current.ToUpperInvariant() -match '^0{16}([0-9A-F]{8})((?:[0-9A-F]{8})*)0{8}$')) { throw "无法识别现有的 Scancode Map（${Current}）" }
        $count = $Matches[1]
        $body = $Matches[2]
        if ([Convert]::ToUInt32($count.Substring(6, 2) + $count.Substring(4, 2) + $count.Substring(2, 2) + $count.Substring(0, 2), 16) -ne $body.Length / 8 + 1) {
            throw "现有的 Scancode Map 条目数不对（${Current}）"
        }
        $entries = @(for ($i = 0; $i -lt $body.Length; $i += 8) { $body.Substring($i, 8) })
    }
    $ourKeys = @($Wanted | ForEach-Object { $_.Substring(4) })
    $kept = @($entries | Where-Object { $Wanted -contains $_ -or $ourKeys -notcontains $_.Substring(4) })
    $added = @($Wanted | Where-Object { $kept -notcontains $_ })
    if ($kept.Count -eq $entries.Count -and $added.Count -eq 0) { return '' }
    $all = $kept + $added
    $newCount = -join ([BitConverter]::GetBytes([uint32]($all.Count + 1)) | ForEach-Object { $_.ToString('X2') })
    '0000000000000000' + $newCount + (-join $all) + '00000000'
}

# The value as reg prints it, '' when it is missing; throws when it is not binary.
function Read-ScancodeMap {
    $value = (Get-ItemProperty -LiteralPath $PsKey -Name $ValueName -ErrorAction SilentlyContinue).$ValueName
    if ($null -eq $value) { return '' }
    if ($value -isnot [byte[]]) { throw '现有的 Scancode Map 不是二进制值' }
    -join ($value | ForEach-Object { $_.ToString('X2') })
}

'[*] 读取现有的 Scancode Map'
try {
    $oldMap = Read-ScancodeMap
    $newMap = Merge-ScancodeMap -Current $oldMap -Wanted $Wanted
} catch {
    "[X] $($_.Exception.Message)，未做任何修改"
    exit 1
}
if (-not $newMap) {
    '[OK] PgUp → 音量加、PgDn → 音量减 已经在映射里，无需改动（already latest）'
    exit 0
}

# A .reg file that puts the old value back (or removes the value when there was none).
$backupDir = Join-Path $env:USERPROFILE '.mirecastle-hub\backups'
$backup = Join-Path $backupDir "scancode-map.bak.$(Get-Date -Format 'yyyyMMdd-HHmmss').reg"
$restore = if ($oldMap) { '"Scancode Map"=hex:' + ((($oldMap -split '(..)') -ne '') -join ',').ToLowerInvariant() } else { '"Scancode Map"=-' }
try {
    New-Item -ItemType Directory -Force -Path $backupDir -ErrorAction Stop | Out-Null
    [IO.File]::WriteAllText($backup, "Windows Registry Editor Version 5.00`r`n`r`n[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Keyboard Layout]`r`n${restore}`r`n", [Text.Encoding]::Unicode)
} catch {
    "[X] 备份原值失败，未做任何修改：$($_.Exception.Message)"
    exit 1
}
if ($oldMap) { "[OK] 原映射已备份到 ${backup}（其他键位的映射会保留）" } else { "[OK] 还原文件已保存到 ${backup}" }

'[*] 写入 PgUp → 音量加、PgDn → 音量减：需要管理员权限，请在 UAC 确认框里点「是」'
try {
    $reg = Start-Process -FilePath 'reg.exe' -ArgumentList 'add', "`"$RegKey`"", '/v', "`"$ValueName`"", '/t', 'REG_BINARY', '/d', $newMap, '/f' -Verb RunAs -WindowStyle Hidden -Wait -PassThru -ErrorAction Stop
} catch {
    "[X] 没能以管理员身份写入（UAC 确认框被取消？），未做任何修改：$($_.Exception.Message)"
    exit 1
}
if ($reg.ExitCode -ne 0) {
    "[X] 写入注册表失败（reg 退出码 $($reg.ExitCode)），未做任何修改"
    exit 1
}
if ((Read-ScancodeMap) -ne $newMap) {
    "[X] 写入后读回的 Scancode Map 与预期不符：可双击 ${backup} 还原"
    exit 1
}
"[OK] 已写入 Scancode Map = ${newMap}"
'[!] 注销重登或重启电脑后生效'
exit 0
