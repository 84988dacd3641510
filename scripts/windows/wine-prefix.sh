# Sourced by the Windows test scripts: Wine's programs, and init_wine_prefix, which makes
# (or refreshes) the prefix $WINEPREFIX for programs without a display and leaves no Wine
# process running. Output goes nowhere: a tool that kept the caller's pipes open would hold
# it up. The steps' exit codes say little (wineboot's is not 0 on a fresh prefix): the tests
# tell. Each step is bounded in time.
# Without address-space randomisation, as the tests run (see CMakeLists.txt): Debian's
# 64-bit Wine has no preloader, and a start that draws an unlucky layout ends at once.
wine=(setarch "$(uname -m)" --addr-no-randomize /usr/lib/wine/wine64)
wineserver=/usr/lib/wine/wineserver

init_wine_prefix() {
  {
    mkdir -p "$WINEPREFIX"
    timeout 300 "${wine[@]}" wineboot -i || true
    # Windows without a display. The desktop that wineboot started keeps the driver it had:
    # the server stops, so that every window of the next one gets the new driver.
    timeout 60 "${wine[@]}" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || true
    # A crash ends the program instead of waiting for a click on Wine's crash dialog.
    timeout 60 "${wine[@]}" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || true
    "$wineserver" -k || true
    timeout 60 "$wineserver" -w || true
  } >/dev/null 2>&1 </dev/null
}
