# node.ps1 — shared by the setup scripts of npm-based command-line tools: Node.js LTS comes from
# the official winget source when node is missing or too old, then `npm install -g`, where npm
# checks the package's integrity. A script dot-sources it (it brings common\winget.ps1 along) with
#     . (Join-Path $PSScriptRoot '..\common\node.ps1')
# The functions here only print lines (a script that keeps a log pipes them into its Log) and
# never prompt; the calling script chooses its exit code.
. (Join-Path $PSScriptRoot 'winget.ps1')

# Reloads PATH from the registry, so that a fresh install is found, plus npm's global folder.
function Sync-Path { $env:Path = [Environment]::GetEnvironmentVariable('Path', 'Machine') + ';' + [Environment]::GetEnvironmentVariable('Path', 'User') + ";$env:APPDATA\npm" }

# The `node` that PATH finds first, or $null.
function Get-NodeCommand { Get-Command node -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1 }

# Major.minor of a `node --version` text ("v20.11.1" gives 20.11), or $null.
function ConvertTo-NodeVersion([string]$Text) { if ($Text -match '^v(\d+)\.(\d+)') { [version]"$($Matches[1]).$($Matches[2])" } }

# Makes sure Node.js $Minimum or newer ('18.0', '20.6') and its npm are there. A node that is new
# enough is reported with its major version, or with -FullVersion with all of `node --version`;
# otherwise Node.js LTS is installed or upgraded with winget, PATH reloaded and node asked again.
# $Succeeded.Value becomes $true when a new enough node and npm can be run afterwards.
function Initialize-NodeJs {
    param([version]$Minimum, [ref]$Succeeded, [switch]$FullVersion)
    $Succeeded.Value = $false
    $needed = if ($Minimum.Minor) { "$Minimum" } else { "$($Minimum.Major)" }
    $node = Get-NodeCommand
    $nodeText = if ($node) { "$(& $node.Source --version 2>$null)".Trim() } else { '' }
    $nodeVersion = ConvertTo-NodeVersion $nodeText

    if (-not ($nodeVersion -and $nodeVersion -ge $Minimum)) {
        if ($nodeText) { "[*] 现有 Node.js ${nodeText} 低于 ${needed}，升级到 LTS" } else { "[*] 需要 Node.js ${needed} 以上，先安装 Node.js LTS" }
        $installed = $false
        Install-WingetPackage -Id 'OpenJS.NodeJS.LTS' -Name 'Node.js LTS' -Succeeded ([ref]$installed) -Notice '[!] Node.js 的安装程序可能弹出 UAC 确认框，请点「是」'
        if (-not $installed) { return }
        Sync-Path
        $node = Get-NodeCommand
        if (-not $node) { '[X] 装完仍找不到 node 命令：请重启电脑后再装一次'; return }
        $nodeText = "$(& $node.Source --version 2>$null)".Trim()
        $nodeVersion = ConvertTo-NodeVersion $nodeText
        if (-not ($nodeVersion -and $nodeVersion -ge $Minimum)) {
            "[X] PATH 上找到的 node 仍是 ${nodeText}（$($node.Source)），需要 ${needed} 以上：请卸载这个旧版本或把它从 PATH 里去掉，再装一次"
            return
        }
    }
    if ($FullVersion) { "[OK] Node.js 可用（${nodeText}）" } else { "[OK] Node.js 可用（v$($nodeVersion.Major)）" }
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
