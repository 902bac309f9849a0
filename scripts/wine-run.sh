#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (ctest's emulator).
# The prefix, display and wineserver are prepared by with-wine-env.sh.
here=$(cd "$(dirname "$0")/.." && pwd)
# A suite that needs a desktop of its own (cmake/Testing.cmake) runs on the lane ctest gave
# it: that lane's display and prefix, whose wineserver with-wine-env.sh keeps up.
if [ -n "${CTEST_RESOURCE_GROUP_0_LANES:-}" ] && [ -n "${TM_LANES_ROOT:-}" ]; then
  lane=${CTEST_RESOURCE_GROUP_0_LANES#id:}
  lane=${lane%%,*}
  display_var=TM_LANE_DISPLAY_$lane
  export DISPLAY=${!display_var} WINEPREFIX=$TM_LANES_ROOT/$lane
  echo "wine-run: lane $lane, DISPLAY=$DISPLAY, WINEPREFIX=$WINEPREFIX"
elif [ -n "${TM_OWN_DESKTOP:-}" ]; then
  # ctest ran without the lanes (not through with-wine-env.sh): such suites then take
  # turns on the one desktop.
  exec {desktop_lock}>"${WINEPREFIX:-$here/build/wineprefix}.desktop-lock"
  flock "$desktop_lock"
  echo "wine-run: the shared desktop, DISPLAY=${DISPLAY:-}"
fi
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
source "$here/scripts/wine-arch.sh"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

case " $* " in
  *" --gtest_"*) ;;
  *) exec wine "$@" ;;
esac

# A test program. Faults in Windows code come back as exceptions and exit codes; a
# program killed by a Unix signal means the Wine loader itself died, which happens now
# and then while a busy machine tears a finished process down. Windows crash codes land
# above 128 too (0xC0000094 divide by zero is 148, 0xC00000FD stack overflow 253), so a
# status above 128 is forgiven only when the program printed its completion line (see
# tests/support/TestMain.cpp) with status 0: that line comes after all of its own teardown,
# and the program ends itself right after it.
completion='[ COMPLETE ] exit status '
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A suite run with WINEDEBUG=warn+heap (cmake/Testing.cmake) gets freed blocks filled, so a
# read of freed memory faults at once; the heap's warning lines are left out of the output.
wine "$@" 2>&1 | grep --line-buffered -av ':warn:heap:' | tee "$log"
rc=${PIPESTATUS[0]}
if [ "$rc" -gt 128 ] && grep -qxF "${completion}0" <(tr -d '\r' <"$log"); then
  echo "note: the program completed with status 0; Wine then died with signal $((rc - 128)) while ending the process"
  rc=0
fi
# Wine may end a program that an unhandled fault took down with status 0: a test program
# that never printed its completion line did not finish, whatever its status says.
if ! grep -qF "$completion" <(tr -d '\r' <"$log"); then
  echo "wine-run: the program ended without its completion line (status $rc): a fault or a kill ended it"
  if [ "$rc" -eq 0 ]; then rc=1; fi
fi
exit "$rc"
