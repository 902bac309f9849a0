# Sourced by the Wine scripts: sets TM_ARCH and WINEARCH for this machine's build and, for a
# 64-bit build, puts a folder first on PATH whose `wine` runs the 64-bit loader directly
# (Debian's `wine` prefers the 32-bit loader whenever it is installed, also where it cannot
# run, and Wine's own tools start programs through it).
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export TM_ARCH=${TM_ARCH:-$(bash "$here/scripts/target-arch.sh")}
if [ "$TM_ARCH" = x86_64 ]; then
  export WINEARCH=win64
  # The loader runs with address randomization off. Debian's 64-bit loader is a fixed-address
  # program at 0x7d000000 without Wine's preloader; the kernel starts its C heap anywhere in
  # the gigabyte above it, and about once in a few thousand starts that heap lies where Wine
  # must map the shared user data (0x7ffe0000): the process then dies at once with "failed to
  # map the shared user data". Without randomization the heap starts right after the loader.
  # Programs started from Wine inherit the setting. One folder per user and version of this
  # shim, made once and left for later runs.
  TM_WINE_SHIM=${TMPDIR:-/tmp}/tm-wine64-shim-v2-$(id -u)
  if [ ! -x "$TM_WINE_SHIM/wine-stable" ]; then
    mkdir -p "$TM_WINE_SHIM"
    for name in wine wine-stable; do
      printf '#!/bin/sh\nexport WINELOADER=/usr/lib/wine/wine64\nexec setarch x86_64 -R /usr/lib/wine/wine64 "$@"\n' >"$TM_WINE_SHIM/$name.$$"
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
