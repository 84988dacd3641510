#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of this test's own: a silent install,
# the installed hub-invoke reading the installed guides and scripts, an upgrade over it (and
# the refusal of an older version over a newer one), a silent uninstall; the user's data made
# in between must come through byte for byte.
#
#   installer_test.sh INSTALLER.exe RESOURCES_DIR URL_SCHEME_PROBE.exe WORK_DIR
set -euo pipefail
installer=$1 resources=$2 probe=$3 work=$4
version=$(basename "$installer" | sed -n 's/^Mirecastle-Hub_\(.*\)_x64-installer\.exe$/\1/p')

# No Linux menu entries for the shortcut; no .NET or HTML engine in the prefix (faster).
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
. "$(dirname "$0")/wine-prefix.sh"
rm -rf "$work"
# The prefix (hundreds of MiB) stays only when something failed, to be looked into.
finish() {
  local status=$?
  "$wineserver" -k 2>/dev/null || true
  [ "$status" -ne 0 ] || rm -rf "$work"
}
trap finish EXIT
init_wine_prefix

drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Mirecastle Hub"
windows_program_dir='C:\Program Files\Mirecastle Hub'
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Mirecastle Hub.lnk"
profile="$drive_c/users/$(id -un)"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirecastle Hub'
scheme_key='HKCU\Software\Classes\mirecastle'

passes=0
failures=0
check() {  # WHAT, then a command that succeeds when it holds
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
    passes=$((passes + 1))
  else
    echo "FAILED: $what"
    failures=$((failures + 1))
  fi
}
run() { timeout 120 "${wine[@]}" "$@" </dev/null; }
has_key() { run reg query "$1" >/dev/null 2>&1; }
value_is() {  # KEY NAME EXPECTED: the value's text as `reg query` shows it
  run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -qE "^ +$2 +REG_[A-Z_]+ +$3\$"
}
invoke() { run "$windows_program_dir\\hub-invoke.exe" "$@" 2>&1 | tr -d '\r'; }
has_line() { grep -qxF -- "$2" <<<"$1"; }

echo "== silent install"
check "the installer exits with 0" run "$installer" /S
check "the program is installed" test -f "$program_dir/mirecastle-hub.exe"
check "hub-invoke is installed beside it" test -f "$program_dir/hub-invoke.exe"
check "the uninstaller is installed" test -f "$program_dir/uninstall.exe"
check "the resources are installed byte for byte" diff -r "$resources" "$program_dir/resources"
check "the Start-menu shortcut exists" test -f "$shortcut"
check "the uninstall entry names the program" value_is "$uninstall_key" DisplayName "Mirecastle Hub"
check "the uninstall entry has the version" value_is "$uninstall_key" DisplayVersion "$version"
check "the uninstall entry has the publisher" value_is "$uninstall_key" Publisher mirecastle
check "the uninstall entry has the icon" value_is "$uninstall_key" DisplayIcon \
  'C:\\Program Files\\Mirecastle Hub\\mirecastle-hub\.exe,0'
check "the uninstall entry has the installed size" value_is "$uninstall_key" EstimatedSize '0x[1-9a-f][0-9a-f]*'
check "the uninstall entry runs the uninstaller" value_is "$uninstall_key" UninstallString \
  '"C:\\Program Files\\Mirecastle Hub\\uninstall\.exe"'

echo "== the installed hub-invoke finds the installed resources"
guide=$(invoke read_guide '{"tool":"uv"}')
check "read_guide answers the installed guide" grep -q '^ok "# uv\\n' <<<"$guide"
# A stand-in powershell first on the path, as Wine's own prints nothing.
mkdir -p "$work/bin"
printf '@echo off\r\nif exist "%%~5" (echo [OK] found %%~5) else (echo [X] missing %%~5)\r\n' >"$work/bin/powershell.cmd"
script='C:/Program Files/Mirecastle Hub/resources/uv/setup-uv.ps1'
install=$(WINEPATH="Z:$work/bin" invoke install_tool '{"id":"uv","env":{}}')
check "install_tool runs the installed script" has_line "$install" \
  "event install-progress:uv {\"level\":\"ok\",\"text\":\"[OK] found $script\"}"
check "install_tool answers the exit code" has_line "$install" "ok 0"

echo "== the user's data, made while the program is installed"
invoke save_config '{"name":"work","env":{"ANTHROPIC_MODEL":"m"}}' >/dev/null
settings='{"target":"%USERPROFILE%\\.claude\\settings.json","env":{"ANTHROPIC_BASE_URL":"http://127.0.0.1:9"},"keepRecent":5}'
invoke write_config "$settings" >/dev/null
invoke write_config "$settings" >/dev/null  # the second write backs the first up
web_view_data="$profile/AppData/Local/com.mirecastle.hub/EBWebView/Local State"
mkdir -p "$(dirname "$web_view_data")"
echo '{}' >"$web_view_data"
run "Z:$probe" register >/dev/null
check "the program's URL scheme is registered" has_key "$scheme_key"
user_data=("$profile/.mirecastle-hub/configs.json" "$profile/.claude/settings.json" "$web_view_data")
user_data+=("$profile"/.claude/settings.json.bak.*)
check "configs.json, the settings file and its backup exist" test -f "${user_data[0]}" -a -f "${user_data[1]}" -a -f "${user_data[3]}"
sha256sum "${user_data[@]}" >"$work/user-data.sha256"

echo "== upgrade over the installation"
echo stale >"$program_dir/resources/uv/dropped.ps1"
check "the installer exits with 0 over an installation" run "$installer" /S '/D=C:\Elsewhere'
check "the resources are replaced whole" diff -r "$resources" "$program_dir/resources"
check "the installation stays where the build fixed it" test ! -e "$drive_c/Elsewhere"
check "the user's data is untouched" sha256sum --quiet -c "$work/user-data.sha256"

echo "== an older installer over a newer installation"
run reg add "$uninstall_key" /v DisplayVersion /d 99.0.0 /f >/dev/null 2>&1
echo newer >"$program_dir/resources/uv/newer.ps1"
status=0
run "$installer" /S || status=$?
check "the silent installer stops with exit code 2" test "$status" -eq 2
check "it changes nothing" test -f "$program_dir/resources/uv/newer.ps1"
check "the newer version stays registered" value_is "$uninstall_key" DisplayVersion 99.0.0

echo "== silent uninstall"
check "the uninstaller exits with 0" run "$windows_program_dir\\uninstall.exe" /S
# It copies itself away and goes on after the first process has ended.
timeout 120 "$wineserver" -w
check "the program folder is removed" test ! -e "$program_dir"
check "the shortcut is removed" test ! -e "$shortcut"
check "the uninstall entry is removed" eval '! has_key "$uninstall_key"'
check "the URL-scheme keys are removed" eval '! has_key "$scheme_key"'
check "the user's data is kept byte for byte" sha256sum --quiet -c "$work/user-data.sha256"

echo "installer: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
