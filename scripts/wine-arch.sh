# Sourced by the Wine scripts: sets TM_ARCH and WINEARCH for this machine's build and, for a
# 64-bit build, puts a folder first on PATH whose `wine` runs the 64-bit loader directly
# (Debian's `wine` prefers the 32-bit loader whenever it is installed, also where it cannot
# run, and Wine's own tools start programs through it).
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export TM_ARCH=${TM_ARCH:-$(bash "$here/scripts/target-arch.sh")}
if [ "$TM_ARCH" = x86_64 ]; then
  export WINEARCH=win64
  # One folder per user, made once and left for later runs.
  TM_WINE_SHIM=${TMPDIR:-/tmp}/tm-wine64-shim-$(id -u)
  if [ ! -x "$TM_WINE_SHIM/wine-stable" ]; then
    mkdir -p "$TM_WINE_SHIM"
    for name in wine wine-stable; do
      printf '#!/bin/sh\nexport WINELOADER=/usr/lib/wine/wine64\nexec /usr/lib/wine/wine64 "$@"\n' >"$TM_WINE_SHIM/$name.$$"
      chmod +x "$TM_WINE_SHIM/$name.$$"
      mv -f "$TM_WINE_SHIM/$name.$$" "$TM_WINE_SHIM/$name"
    done
  fi
  export TM_WINE_SHIM
  case ":$PATH:" in
    *":$TM_WINE_SHIM:"*) ;;
    *) export PATH="$TM_WINE_SHIM:$PATH" ;;
  esac
else
  export WINEARCH=win32
fi
