#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix (ctest's emulator).
# The prefix, display and wineserver are prepared by with-wine-env.sh.
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
