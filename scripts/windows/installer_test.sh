#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of this test's own.
#
#   installer_test.sh package INSTALLER.exe RESOURCES_DIR WORK_DIR URL_SCHEME_PROBE.exe FILE_HOLDER.exe RUNTIME.dll
#     The version resources; a silent install, the installed hub-invoke reading the installed
#     guides and scripts; installing and uninstalling while the program runs, while another
#     installer runs and while an installed file is in use, and an upgrade whose file breaks
#     off half written, each refused or failed with nothing changed; an upgrade (and the
#     refusal of an older version over a newer one); an uninstall that is waited for, and one
#     run in place. The user's data made in between must come through byte for byte.
#   installer_test.sh full-disk INSTALLER.exe RESOURCES_DIR WORK_DIR
#     A first install onto a full file system and one that runs out part-way leave nothing;
#     an upgrade that runs out part-way leaves the previous version whole. The program folder
#     is on a small tmpfs, so this needs root: without it the test is skipped (exit code 77).
#
# The exit codes checked are the ones the README documents.
set -euo pipefail
mode=$1 installer=$2 resources=$3 work=$4
version=$(basename "$installer" | sed -n 's/^Mirecastle-Hub_\(.*\)_x64-installer\.exe$/\1/p')

# No Linux menu entries for the shortcut; no .NET or HTML engine in the prefix (faster).
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
. "$(dirname "$0")/wine-prefix.sh"
drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/Mirecastle Hub"
windows_program_dir='C:\Program Files\Mirecastle Hub'
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Mirecastle Hub.lnk"
profile="$drive_c/users/$(id -un)"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirecastle Hub'
scheme_key='HKCU\Software\Classes\mirecastle'

# The exit codes of the installer and the uninstaller.
readonly DONE=0 NEWER_INSTALLED=2 PROGRAM_RUNNING=3 FAILED=4 SETUP_RUNNING=5

mounted=""
rm -rf "$work"
# The prefix (hundreds of MiB) stays only when something failed, to be looked into; a tmpfs
# is always unmounted, after every Wine process that might still use it is gone.
finish() {
  local status=$?
  "$wineserver" -k 2>/dev/null || true
  timeout 60 "$wineserver" -w 2>/dev/null || true
  if [ -n "$mounted" ]; then
    umount "$mounted" 2>/dev/null || umount -l "$mounted" || status=1
  fi
  [ "$status" -ne 0 ] && [ "$status" -ne 77 ] || rm -rf "$work"
  exit "$status"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP  # through finish as well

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
exit_code() {  # the exit code of a command
  local status=0
  "$@" || status=$?
  echo "$status"
}
has_key() { run reg query "$1" >/dev/null 2>&1; }
value_is() {  # KEY NAME EXPECTED: the value's text as `reg query` shows it
  run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -qE "^ +$2 +REG_[A-Z_]+ +$3\$"
}
has_line() { grep -qxF -- "$2" <<<"$1"; }
# Every file and folder under the program folder with its content's hash, and the
# uninstall entry: what "nothing changed" compares.
installation_state() {
  (cd "$program_dir" 2>/dev/null && find . -printf '%y %p\n' -type f -exec sha256sum {} + | sort)
  run reg query "$uninstall_key" 2>/dev/null | tr -d '\r'
  [ -e "$shortcut" ] && echo "shortcut"
  return 0
}
same_state_as() { diff "$1" <(installation_state) >/dev/null; }
nothing_installed() { [ ! -e "$program_dir" ] && [ ! -e "$shortcut" ] && ! has_key "$uninstall_key"; }
# The uninstall that a deployment script waits for, as the README gives it: a copy of the
# uninstaller, run in place of the installed one, so that it can remove that one.
uninstall_and_wait() {
  printf '%s\r\n' '@echo off' \
    'copy /y "C:\Program Files\Mirecastle Hub\uninstall.exe" "%TEMP%\mirecastle-hub-uninstall.exe" >nul' \
    'start "" /wait "%TEMP%\mirecastle-hub-uninstall.exe" /S _?=C:\Program Files\Mirecastle Hub' \
    'set code=%ERRORLEVEL%' \
    'del "%TEMP%\mirecastle-hub-uninstall.exe"' \
    'exit /b %code%' >"$work/uninstall-and-wait.cmd"
  run cmd /c "Z:$work/uninstall-and-wait.cmd"
}
# The uninstaller run in place, which waits too but cannot remove itself at once.
uninstall_in_place() {
  printf '%s\r\n' '@echo off' \
    '"C:\Program Files\Mirecastle Hub\uninstall.exe" /S _?=C:\Program Files\Mirecastle Hub' \
    'exit /b %ERRORLEVEL%' >"$work/uninstall-in-place.cmd"
  run cmd /c "Z:$work/uninstall-in-place.cmd"
}
# The uninstall entry's version, made older than the installer's, so that an upgrade that
# went through would show.
mark_as_older() {
  run reg add "$uninstall_key" /v DisplayVersion /d 0.0.1 /f >/dev/null 2>&1
  echo "an older version's script" >"$program_dir/resources/uv/older.ps1"
}
# A program of this prefix started in the background; its process id in $! is Wine's.
start_in_background() {  # OUTPUT_FILE PROGRAM ARGUMENTS...
  local output=$1
  shift
  "${wine[@]}" "$@" >"$output" 2>&1 </dev/null &
}
wait_until() {  # SECONDS, then a command: true once the command has succeeded
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# CompanyName, FileDescription, ProductName, FileVersion and ProductVersion of FILE's
# version resource, "name=value" a line, sorted, then its fixed file and product versions.
version_resource() {
  wrestool -x --raw -t 16 "$1" >"$work/version.res"
  # Each key and its value are NUL-terminated UTF-16; the binary fields before a key end up
  # on the key's line.
  iconv -c -f UTF-16LE -t UTF-8 "$work/version.res" | tr '\0' '\n' | awk '
    key != "" && $0 != "" { print key "=" $0; key = ""; next }
    match($0, /(CompanyName|FileDescription|ProductName|FileVersion|ProductVersion)$/) { key = substr($0, RSTART) }' | sort
  # VS_FIXEDFILEINFO: its signature, the structure's version, then the versions.
  od -An -tu4 -w4 -v "$work/version.res" | tr -d ' ' | grep -A5 -x 4277077181 | tail -4 | paste -sd' ' |
    { read -r file_ms file_ls product_ms product_ls
      echo "fixed file=$((file_ms >> 16)).$((file_ms & 65535)).$((file_ls >> 16)).$((file_ls & 65535))"
      echo "fixed product=$((product_ms >> 16)).$((product_ms & 65535)).$((product_ls >> 16)).$((product_ls & 65535))"; }
}
expected_version_resource() {
  printf '%s\n' "CompanyName=mirecastle" "FileDescription=Mirecastle Hub Setup" "FileVersion=$version" \
    "ProductName=Mirecastle Hub" "ProductVersion=$version" "fixed file=$version.0" "fixed product=$version.0"
}
has_version_resource() { diff <(expected_version_resource) <(version_resource "$1"); }
# The symbol table a linker leaves in a PE file: strip --strip-all removes it.
has_no_symbol_table() { x86_64-w64-mingw32-objdump -t "$1" | grep -qx 'no symbols'; }

full_disk() {
  init_wine_prefix
  # The file system is C:\Program Files, where the installer makes the program folder.
  # Root alone can mount; anyone else is told, and the test is reported skipped.
  local file_system="$drive_c/Program Files"
  if ! mount -t tmpfs -o size=1m tmpfs "$file_system" 2>"$work/mount.err"; then
    echo "skipped: cannot mount a tmpfs over C:\Program Files (needs root): $(cat "$work/mount.err")"
    exit 77
  fi
  mounted=$file_system
  remount() { umount "$file_system" && mount -t tmpfs -o "$1" tmpfs "$file_system"; }

  # What the installation takes: Program Files, the program folder, the resources with
  # their folders, 3 programs.
  local resource_entries installed_entries
  resource_entries=$(find "$resources" | wc -l)
  installed_entries=$((2 + resource_entries + 3))

  echo "== a first install onto a full disk"
  check "it fails with exit code $FAILED" test "$(exit_code run "$installer" /S)" -eq "$FAILED"
  check "it leaves nothing: no folder, no shortcut, no uninstall entry" nothing_installed

  echo "== a first install that runs out of room part-way"
  # Plenty of bytes, but room for only part of the files: the check before writing passes.
  remount "size=64m,nr_inodes=$((resource_entries / 2))"
  check "it fails with exit code $FAILED" test "$(exit_code run "$installer" /S)" -eq "$FAILED"
  check "it leaves nothing: no folder, no shortcut, no uninstall entry" nothing_installed

  echo "== an upgrade that runs out of room part-way"
  # Room for one installation and half of the next one's files.
  remount "size=64m,nr_inodes=$((installed_entries + 2 + resource_entries / 2))"
  check "the first install exits with $DONE" test "$(exit_code run "$installer" /S)" -eq "$DONE"
  mark_as_older
  installation_state >"$work/before-upgrade"
  check "the upgrade fails with exit code $FAILED" test "$(exit_code run "$installer" /S)" -eq "$FAILED"
  check "the previous version is whole: files, entry and shortcut as they were" same_state_as "$work/before-upgrade"
  check "the previous version still runs its command" \
    grep -q '^ok "# uv' <(run "$windows_program_dir\\hub-invoke.exe" read_guide '{"tool":"uv"}' 2>&1)
}

package() {
  local probe=$5 holder=$6 runtime=$7
  init_wine_prefix

  echo "== the installer's version resource"
  check "the installer names the product, its version and publisher" has_version_resource "$installer"

  echo "== silent install"
  check "the installer exits with $DONE" test "$(exit_code run "$installer" /S)" -eq "$DONE"
  check "the program is installed" test -f "$program_dir/mirecastle-hub.exe"
  check "hub-invoke is installed beside it" test -f "$program_dir/hub-invoke.exe"
  check "the uninstaller is installed" test -f "$program_dir/uninstall.exe"
  check "the resources are installed byte for byte" diff -r "$resources" "$program_dir/resources"
  check "nothing else is in the program folder" \
    test "$(ls -A "$program_dir" | sort | paste -sd' ')" = "hub-invoke.exe mirecastle-hub.exe resources uninstall.exe"
  check "the Start-menu shortcut exists" test -f "$shortcut"
  check "the uninstall entry names the program" value_is "$uninstall_key" DisplayName "Mirecastle Hub"
  check "the uninstall entry has the version" value_is "$uninstall_key" DisplayVersion "$version"
  check "the uninstall entry has the publisher" value_is "$uninstall_key" Publisher mirecastle
  check "the uninstall entry has the icon" value_is "$uninstall_key" DisplayIcon \
    'C:\\Program Files\\Mirecastle Hub\\mirecastle-hub\.exe,0'
  check "the uninstall entry has the installed size" value_is "$uninstall_key" EstimatedSize '0x[1-9a-f][0-9a-f]*'
  check "the uninstall entry runs the uninstaller" value_is "$uninstall_key" UninstallString \
    '"C:\\Program Files\\Mirecastle Hub\\uninstall\.exe"'
  check "the uninstaller names the product, its version and publisher" has_version_resource "$program_dir/uninstall.exe"
  check "the installed program has no symbol table" has_no_symbol_table "$program_dir/mirecastle-hub.exe"
  check "the installed hub-invoke has no symbol table" has_no_symbol_table "$program_dir/hub-invoke.exe"

  echo "== the installed hub-invoke finds the installed resources"
  invoke() { run "$windows_program_dir\\hub-invoke.exe" "$@" 2>&1 | tr -d '\r'; }
  local guide install script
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

  echo "== while the program runs"
  "$(dirname "$0")/install-standin-runtime.sh" "$WINEPREFIX" "$runtime" >/dev/null
  start_in_background "$work/program.out" "$windows_program_dir\\mirecastle-hub.exe"
  # Its set-up step registers the scheme once its window is up, its guard long before.
  program_is_up() { run reg query "$scheme_key\\shell\\open\\command" /ve 2>/dev/null | grep -q 'Mirecastle Hub\\mirecastle-hub.exe'; }
  check "the installed program starts" wait_until 120 program_is_up
  mark_as_older
  installation_state >"$work/before-running"
  check "a silent install refuses with exit code $PROGRAM_RUNNING" \
    test "$(exit_code run "$installer" /S)" -eq "$PROGRAM_RUNNING"
  check "and changes nothing" same_state_as "$work/before-running"
  check "an uninstall refuses with exit code $PROGRAM_RUNNING" test "$(exit_code uninstall_and_wait)" -eq "$PROGRAM_RUNNING"
  check "and changes nothing" same_state_as "$work/before-running"

  echo "== while another installer runs"
  # Run with its window, it waits on its question to close the program. The second one
  # starts only once the first holds the setup name: started earlier, it would take the name
  # for its own short run, and the first would be the one turned away.
  start_in_background "$work/first-installer.out" "$installer"
  first_holds_setup() { run "Z:$holder" --mutex 'Global\Mirecastle Hub setup' >/dev/null 2>&1; }
  check "the first installer holds the setup name" wait_until 120 first_holds_setup
  check "a second installer refuses with exit code $SETUP_RUNNING" \
    test "$(exit_code run "$installer" /S)" -eq "$SETUP_RUNNING"
  check "an uninstall refuses with exit code $SETUP_RUNNING" test "$(exit_code uninstall_and_wait)" -eq "$SETUP_RUNNING"
  check "and changes nothing" same_state_as "$work/before-running"
  run taskkill /f /im "$(basename "$installer")" >/dev/null 2>&1 || true
  run taskkill /f /im mirecastle-hub.exe >/dev/null 2>&1 || true

  echo "== while another program has an installed file open"
  start_in_background "$work/holder.out" "Z:$holder" "$windows_program_dir\\uninstall.exe"
  check "the file is held" wait_until 120 grep -q "^held" "$work/holder.out"
  check "an upgrade fails with exit code $FAILED" test "$(exit_code run "$installer" /S)" -eq "$FAILED"
  check "and leaves the previous version whole" same_state_as "$work/before-running"
  check "an uninstall fails with exit code $FAILED" test "$(exit_code uninstall_and_wait)" -eq "$FAILED"
  check "and changes nothing" same_state_as "$work/before-running"
  run taskkill /f /im "$(basename "$holder")" >/dev/null 2>&1 || true

  echo "== when a file breaks off half written"
  # Files of the installer's process may not grow past 1 MiB (the program is larger), so a
  # write fails after its file has been made. A program kept running meanwhile keeps the
  # Wine server up, which must not be started under that limit.
  : >"$work/server-keeper"
  start_in_background "$work/keeper.out" "Z:$holder" "Z:$work/server-keeper"
  check "the Wine server is kept up" wait_until 120 grep -q "^held" "$work/keeper.out"
  check "an upgrade fails with exit code $FAILED" \
    test "$(trap '' XFSZ; ulimit -f 1024; exit_code run "$installer" /S)" -eq "$FAILED"
  check "and leaves the previous version whole" same_state_as "$work/before-running"
  run taskkill /f /im "$(basename "$holder")" >/dev/null 2>&1 || true

  echo "== the user's data, made while the program is installed"
  invoke save_config '{"name":"work","env":{"ANTHROPIC_MODEL":"m"}}' >/dev/null
  local settings web_view_data user_data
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
  check "the installer exits with $DONE over an installation" \
    test "$(exit_code run "$installer" /S '/D=C:\Elsewhere')" -eq "$DONE"
  check "the resources are replaced whole" diff -r "$resources" "$program_dir/resources"
  check "the uninstall entry has the new version" value_is "$uninstall_key" DisplayVersion "$version"
  check "nothing of the upgrade is left in the program folder" \
    test "$(ls -A "$program_dir" | sort | paste -sd' ')" = "hub-invoke.exe mirecastle-hub.exe resources uninstall.exe"
  check "the installation stays where the build fixed it" test ! -e "$drive_c/Elsewhere"
  check "the user's data is untouched" sha256sum --quiet -c "$work/user-data.sha256"

  echo "== an older installer over a newer installation"
  run reg add "$uninstall_key" /v DisplayVersion /d 99.0.0 /f >/dev/null 2>&1
  echo newer >"$program_dir/resources/uv/newer.ps1"
  check "the silent installer stops with exit code $NEWER_INSTALLED" \
    test "$(exit_code run "$installer" /S)" -eq "$NEWER_INSTALLED"
  check "it changes nothing" test -f "$program_dir/resources/uv/newer.ps1"
  check "the newer version stays registered" value_is "$uninstall_key" DisplayVersion 99.0.0

  echo "== an uninstall that is waited for"
  check "the uninstaller exits with $DONE when it has finished" test "$(exit_code uninstall_and_wait)" -eq "$DONE"
  check "the program folder is removed" test ! -e "$program_dir"
  check "the shortcut is removed" test ! -e "$shortcut"
  check "the uninstall entry is removed" eval '! has_key "$uninstall_key"'
  check "the URL-scheme keys are removed" eval '! has_key "$scheme_key"'
  check "the user's data is kept byte for byte" sha256sum --quiet -c "$work/user-data.sha256"

  echo "== an uninstall run in place"
  check "the installer exits with $DONE" test "$(exit_code run "$installer" /S)" -eq "$DONE"
  check "the uninstaller run in place exits with $DONE when it has finished" \
    test "$(exit_code uninstall_in_place)" -eq "$DONE"
  check "it leaves only itself in the program folder" test "$(ls -A "$program_dir")" = uninstall.exe
  check "which goes at the next restart" eval 'run reg query "HKLM\System\CurrentControlSet\Control\Session Manager" \
    /v PendingFileRenameOperations | grep -qF "\??\C:\Program Files\Mirecastle Hub\uninstall.exe"'
  check "the uninstall entry is removed" eval '! has_key "$uninstall_key"'
}

mkdir -p "$work"
case "$mode" in
  package) package "$@" ;;
  full-disk) full_disk ;;
  *) echo "usage: $0 package|full-disk ..." >&2; exit 64 ;;
esac
echo "installer: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
