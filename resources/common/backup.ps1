# backup.ps1 — shared by the setup scripts that change a file of the user's: the file is first
# copied to <file>.bak.<yyyyMMdd-HHmmss> beside it. A script dot-sources it with
#     . (Join-Path $PSScriptRoot '..\common\backup.ps1')

# Copies $Path, when it exists, to its backup and prints a tagged line for the outcome.
# $Succeeded.Value becomes $true when the copy was made or there is no file yet; $Skipped says
# in the failure line what the script then leaves undone.
function Backup-File {
    param([string]$Path, [string]$Skipped, [ref]$Succeeded)
    $Succeeded.Value = $true
    if (-not (Test-Path -LiteralPath $Path)) { return }
    $backup = "${Path}.bak.$(Get-Date -Format 'yyyyMMdd-HHmmss')"
    try {
        Copy-Item -LiteralPath $Path -Destination $backup -ErrorAction Stop
        "[OK] 原文件已备份到 ${backup}"
    } catch {
        "[X] 备份 ${Path} 失败，${Skipped}：$($_.Exception.Message)"
        $Succeeded.Value = $false
    }
}
