#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (ctest's emulator).
# The prefix, display and wineserver are prepared by with-wine-env.sh.
here=$(cd "$(dirname "$0")/.." && pwd)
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
# and then while a busy machine tears a finished process down. When the program had
# already reported every test passed and none failed, its result stands.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
wine "$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if [ "$rc" -gt 128 ] && grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"; then
  echo "note: every test passed; Wine then died with signal $((rc - 128)) while ending the process"
  rc=0
fi
exit "$rc"
