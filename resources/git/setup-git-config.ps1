# setup-git-config.ps1 — writes the global Git configuration: user.name from GIT_USER_NAME and
# user.email from GIT_USER_EMAIL (each optional: an empty one is skipped) plus a few common
# settings. ~/.gitconfig is copied to ~/.gitconfig.bak.<time> before anything is written.
# Git itself must already be installed.
[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false
. (Join-Path $PSScriptRoot '..\common\backup.ps1')

if (-not (Get-Command git -ErrorAction SilentlyContinue)) {
    '[X] 未找到 git：请先安装 Git（例如 winget install --id Git.Git -e --source winget），再回来写配置'
    exit 1
}

$gitHome = if ($env:HOME) { $env:HOME } else { $env:USERPROFILE }
$config = Join-Path $gitHome '.gitconfig'
if (-not (Test-Path -LiteralPath $config)) { "[*] 还没有 ${config}，将新建" }
$backedUp = $false
Backup-File -Path $config -Skipped '未做任何修改' -Succeeded ([ref]$backedUp)
if (-not $backedUp) { exit 1 }

$settings = [ordered]@{}
if ("$env:GIT_USER_NAME".Trim()) { $settings['user.name'] = $env:GIT_USER_NAME.Trim() } else { '[!] 未填用户名，跳过 user.name' }
if ("$env:GIT_USER_EMAIL".Trim()) { $settings['user.email'] = $env:GIT_USER_EMAIL.Trim() } else { '[!] 未填邮箱，跳过 user.email' }
$settings['init.defaultBranch'] = 'main'   # new repositories start on "main"
$settings['core.quotepath'] = 'false'      # show Chinese file names as they are
$settings['core.longpaths'] = 'true'       # allow paths longer than 260 characters

$failed = $false
foreach ($key in $settings.Keys) {
    $value = $settings[$key]
    # The value goes onto git's command line: refuse quotes, control characters and a leading "-".
    if ($value -match '["\x00-\x1F]' -or $value.StartsWith('-')) {
        "[X] ${key} 的值含有不允许的字符（双引号、控制字符或开头的 -），已跳过"
        $failed = $true
        continue
    }
    & git config --global $key $value
    if ($LASTEXITCODE -eq 0) { "[OK] ${key} = ${value}" } else { "[X] 写入 ${key} 失败"; $failed = $true }
}

if ($failed) { '[X] Git 全局配置没有全部写入：见上面的 [X] 行'; exit 1 }
'[OK] Git 全局配置已写入'
exit 0
