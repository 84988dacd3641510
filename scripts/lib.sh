# Sourced by the build and test scripts: what they share.

# The script's name in its messages: "build", "sanitize", "windows/test".
hub_script_name=${0##*scripts/}
hub_script_name=${hub_script_name%.sh}

# Runs a step with its progress held back; its warnings (standard error) show, and on failure
# so does everything it printed (ninja prints the compiler's errors, and CMake its configure
# log, on standard output).
quietly() {
  local out status=0
  out=$(mktemp)
  "$@" >"$out" || status=$?
  ((status == 0)) || { cat "$out"; echo "$hub_script_name: failed: $*"; } >&2
  rm -f "$out"
  return "$status"
}
