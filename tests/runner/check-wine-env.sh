#!/usr/bin/env bash
# Usage: check-wine-env.sh WITH-WINE-ENV-SCRIPT WORK-FOLDER
# Runs of with-wine-env.sh on one prefix at once (a suite and a single test beside it): a
# run that ends stops no program of another, whichever started first, and the last one to
# leave stops the prefix's wineserver and display. The runs use a copy of the prefix this
# test runs under (WINEPREFIX), made in WORK-FOLDER, and no display of the caller's.
set -u
env_script=${1:?with-wine-env.sh}
work=$(mktemp -d "${2:?work folder}/wine-env-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# The copy shares the system folder with its source as hard links, as the lanes do.
prefix="$work/prefix"
source_prefix=${WINEPREFIX:?run under with-wine-env.sh}
system=drive_c/windows/system32
mkdir -p "$prefix" &&
  tar -C "$source_prefix" --exclude="./$system" -cf - . | tar -C "$prefix" -xf - &&
  cp -al "$source_prefix/$system" "$prefix/$system" || { echo "FAIL could not copy the prefix"; exit 1; }

# run NAME COMMAND...: one run in the background; its status lands in NAME.rc.
run() {
  local name=$1
  shift
  (env -u DISPLAY -u TM_PRIVATE_DISPLAY bash "$env_script" "$prefix" "$@" >"$work/$name.out" 2>&1
   echo $? >"$work/$name.rc") &
}
# wait_for FILE: up to 60 s.
wait_for() {
  for _ in $(seq 1 600); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The program a run keeps going: about 5 s of a console program of the prefix's own.
long_program='wine cmd /c "ping -n 6 127.0.0.1 >nul"'

# 1. The later run ends while the earlier one's program runs.
run first bash -c "echo \"display \$DISPLAY\"; echo \"xvfb \$(cat '$prefix.display')\"; touch '$work/first.up'; $long_program; echo \"program \$?\""
wait_for "$work/first.up" || fail "the first run did not start"
run second bash -c 'echo "display $DISPLAY"; wine cmd /c echo second'
wait_for "$work/second.rc" || fail "the second run did not end"
grep -q second "$work/second.out" && [ "$(cat "$work/second.rc")" = 0 ] ||
  fail "the second run: status $(cat "$work/second.rc" 2>/dev/null), output: $(cat "$work/second.out")"
wait_for "$work/first.rc"
first_display=$(grep -m1 '^display ' "$work/first.out")
if [ -n "$first_display" ] && [ "$first_display" = "$(grep -m1 '^display ' "$work/second.out")" ]; then
  echo "ok both runs used the prefix's one display"
else
  fail "the runs used displays of their own: '$first_display' and '$(grep -m1 '^display ' "$work/second.out")'"
fi
if grep -qx "program 0" <(tr -d '\r' <"$work/first.out") && [ "$(cat "$work/first.rc")" = 0 ]; then
  echo "ok a run that ends leaves the program of a run started before it"
else
  fail "the first run's program was ended: $(cat "$work/first.out")"
fi

# 2. The earlier run, which started the prefix's server and display, ends first; the later
#    one starts programs after it has gone.
run early bash -c "wine cmd /c echo early; touch '$work/early.up'"
wait_for "$work/early.up" || fail "the early run did not start"
run late bash -c "touch '$work/late.up'; while [ ! -e '$work/early.rc' ]; do sleep 0.1; done
  $long_program; echo \"program \$?\"
  wine cmd /c echo after; echo \"after \$?\""
wait_for "$work/late.rc"
if tr -d '\r' <"$work/late.out" | grep -qx "program 0" && tr -d '\r' <"$work/late.out" | grep -qx "after 0"; then
  echo "ok a run that ends first leaves the server and display to the run still there"
else
  fail "the late run's programs failed after the early one ended: $(cat "$work/late.out")"
fi
[ "$(cat "$work/early.rc")" = 0 ] || fail "the early run: status $(cat "$work/early.rc"): $(cat "$work/early.out")"

# 3. The last run has stopped the prefix's server and its display.
if WINEPREFIX=$prefix timeout 10 wineserver -w; then
  echo "ok the last run stopped the server"
else
  fail "the prefix's server still runs after the last run"
fi
# The record the first run found: "xvfb DISPLAY-NUMBER PID". An ended Xvfb may wait
# unreaped, a zombie, where nothing reaps orphans.
read -r _ _ xvfb_pid < <(grep -m1 '^xvfb ' "$work/first.out")
if [ -e "$prefix.display" ]; then
  fail "the prefix's display is still recorded: $(cat "$prefix.display")"
elif [ -z "${xvfb_pid:-}" ]; then
  fail "the first run found no record of the prefix's display: $(cat "$work/first.out")"
elif [[ $(cat "/proc/$xvfb_pid/stat" 2>/dev/null) == *"(Xvfb) "[!Z]* ]]; then
  fail "the prefix's Xvfb ($xvfb_pid) still runs after the last run"
else
  echo "ok the last run stopped the display"
fi

[ "$failures" -eq 0 ]
