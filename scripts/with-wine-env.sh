#!/usr/bin/env bash
# Runs a command with the project's Wine prefix ready, a persistent wineserver, and a
# display: an Xvfb at 24-bit depth is started when DISPLAY is not set, and stopped after.
# Usage: with-wine-env.sh PREFIX COMMAND...
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:?prefix}"); shift
source "$here/scripts/wine-arch.sh"
bash "$here/scripts/wine-prefix.sh" "$prefix" || exit 1
export WINEPREFIX="$prefix" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
holder_pid=""
cleanup() {
  exec 9>&-
  wineserver -k >/dev/null 2>&1
  [ -n "$holder_pid" ] && kill "$holder_pid" >/dev/null 2>&1
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number: two runs starting at once
  # (several work trees on one machine) never share a screen.
  display_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  n=$(tr -dc '0-9' <"$display_file")
  rm -f "$display_file"
  [ -n "$n" ] || { echo "with-wine-env: could not start Xvfb" >&2; exit 1; }
  # Programs that would wait for a person (make run) learn that nobody sees this screen.
  export DISPLAY=":$n" TM_PRIVATE_DISPLAY=1
fi

wineserver -p >/dev/null 2>&1
# Wine's service processes and the desktop process are started by the first program that
# needs them and inherit its output: started from a test, they would hold ctest's pipe open
# until the time-out. Start them here with no output, and keep a console program waiting
# on a pipe so they stay for the whole run.
hold_dir=$(mktemp -d)
mkfifo "$hold_dir/hold"
wine cmd.exe <"$hold_dir/hold" >/dev/null 2>&1 &
holder_pid=$!
exec 9>"$hold_dir/hold"
rm -rf "$hold_dir"
wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1
"$@"
