# node.ps1 — shared by the setup scripts of npm-based command-line tools: Node.js LTS comes from
# the official winget source when node is missing or too old, then `npm install -g`, where npm
# checks the package's integrity. A script dot-sources it (it brings common\winget.ps1 along) with
#     . (Join-Path $PSScriptRoot '..\common\node.ps1')
# The functions here only print lines (a script that keeps a log pipes them into its Log) and
# never prompt; the calling script chooses its exit code.
. (Join-Path $PSScriptRoot 'winget.ps1')

# Reloads PATH from the registry, so that a fresh install is found, plus npm's global folder.
function Sync-Path { $env:Path = [Environment]::GetEnvironmentVariable('Path', 'Machine') + ';' + [Environment]::GetEnvironmentVariable('Path', 'User') + ";$env:APPDATA\npm" }

# Makes sure Node.js $Minimum or newer ('18.0', '20.6') and its npm are there. A node that is new
# enough is reported with its major version, or with -FullVersion with all of `node --version`;
# otherwise Node.js LTS is installed with winget and PATH reloaded. $Succeeded.Value becomes
# $true when npm can be run afterwards.
function Initialize-NodeJs {
    param([version]$Minimum, [ref]$Succeeded, [switch]$FullVersion)
    $Succeeded.Value = $false
    $nodeText = ''
    $nodeVersion = $null
    if (Get-Command node -ErrorAction SilentlyContinue) { $nodeText = "$(& node --version)" }
    if ($nodeText -match '^v(\d+)\.(\d+)') { $nodeVersion = [version]"$($Matches[1]).$($Matches[2])" }

    if ($nodeVersion -and $nodeVersion -ge $Minimum) {
        if ($FullVersion) { "[OK] Node.js 可用（${nodeText}）" } else { "[OK] Node.js 可用（v$($nodeVersion.Major)）" }
    } elseif (-not (Get-Command winget -ErrorAction SilentlyContinue)) {
        $needed = if ($Minimum.Minor) { "$Minimum" } else { "$($Minimum.Major)" }
        "[X] 需要 Node.js ${needed} 以上，但未找到 winget：请先在 Microsoft Store 安装「应用安装程序」（App Installer）"
        return
    } else {
        '[*] winget install --id OpenJS.NodeJS.LTS（Node.js LTS，可能弹出 UAC 确认框）'
        Invoke-WingetInstall -Id 'OpenJS.NodeJS.LTS'
        if ($LASTEXITCODE -ne 0 -and $LASTEXITCODE -ne -1978335189) { "[X] Node.js 安装失败（winget 退出码 ${LASTEXITCODE}）"; return }
        Sync-Path
    }
    if (-not (Get-Command npm.cmd -ErrorAction SilentlyContinue)) { '[X] 找不到 npm：请重启电脑后再装一次'; return }
    $Succeeded.Value = $true
}

# Runs `npm install -g $Package` and prints its output; $Succeeded.Value becomes $true when npm
# reports success.
function Install-NpmPackage {
    param([string]$Package, [ref]$Succeeded)
    $Succeeded.Value = $false
    "[*] npm install -g ${Package}"
    & npm.cmd install -g $Package --no-fund 2>&1 | ForEach-Object { "$_" }
    if ($LASTEXITCODE -ne 0) { "[X] npm 安装失败（退出码 ${LASTEXITCODE}）"; return }
    $Succeeded.Value = $true
}
