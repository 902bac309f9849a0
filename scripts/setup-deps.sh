#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, as root.
# Idempotent: a machine that already has everything is checked in a second or two.
set -euo pipefail

need_pkgs=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev mingw-w64-tools
  wine wine64 fonts-wine fonts-wqy-microhei
  xvfb xauth x11-utils dpkg-dev cmake ninja-build make zip unzip python3 googletest
)
# 32-bit Wine (and the i386 architecture it comes from) only where 32-bit programs run:
# elsewhere it is about 130 MB to fetch and 700 MB to unpack for nothing.
here=$(cd "$(dirname "$0")/.." && pwd)
want_i386=0
if bash "$here/scripts/runs-32bit.sh"; then
  want_i386=1
  need_pkgs+=(wine32:i386)
fi

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

sources_changed=0
# Source packages are needed to cross-build the XML and configuration libraries.
for f in /etc/apt/sources.list.d/debian.sources; do
  if [ -f "$f" ] && grep -q '^Types: deb$' "$f"; then
    as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    sources_changed=1
  fi
done
if [ $want_i386 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  sources_changed=1
fi

missing=()
for p in "${need_pkgs[@]}"; do
  name=${p%%:*}
  arch=${p#*:}
  [ "$arch" = "$p" ] && arch=""
  if [ -n "$arch" ]; then q="$name:$arch"; else q="$name"; fi
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

stamp=/var/lib/apt/periodic/tessamond-src-update
if [ ${#missing[@]} -gt 0 ] || [ $sources_changed = 1 ] || [ ! -f "$stamp" ]; then
  echo "setup: apt-get update"
  as_root apt-get update -qq
  as_root mkdir -p "$(dirname "$stamp")" && as_root touch "$stamp"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: packages ready"
