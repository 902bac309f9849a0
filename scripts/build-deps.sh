#!/usr/bin/env bash
# Cross-builds the XML/configuration libraries for Windows (i686, or x86_64: ARCH, the
# first argument, defaults to scripts/target-arch.sh's answer) from Debian's source
# packages into a cache outside the clone, keyed by package versions and toolchain.
# Prints the cache folder on its last line. Reuses a finished cache at once.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:-$(bash "$here/scripts/target-arch.sh")}
cache_root=${TESSAMOND_DEPS_CACHE:-/var/cache/tessamond-deps}
tool=$arch-w64-mingw32
cxx=$tool-g++-posix

poco_ver=$(apt-cache showsrc poco 2>/dev/null | awk '/^Version:/{print $2; exit}')
pugi_ver=$(apt-cache showsrc pugixml 2>/dev/null | awk '/^Version:/{print $2; exit}')
[ -n "$poco_ver" ] && [ -n "$pugi_ver" ] || { echo "build-deps: source packages not found (deb-src missing?)" >&2; exit 1; }
cc_ver=$($cxx -dumpfullversion 2>/dev/null || $cxx -dumpversion)
key="poco-${poco_ver}_pugixml-${pugi_ver}_mingw-${cc_ver}_r3"
# The i686 cache keeps the name it always had.
[ "$arch" = i686 ] || key="${key}_$arch"
# libspng (the PNG reader) is built into the same cache: its version is part of the key.
spng_ver=$(apt-cache showsrc libspng 2>/dev/null | awk '/^Version:/{print $2; exit}')
[ -n "$spng_ver" ] || { echo "build-deps: source package libspng not found (deb-src missing?)" >&2; exit 1; }
key="${key}_spng-${spng_ver}"
key=${key//[^A-Za-z0-9._+-]/_}
dest="$cache_root/$key"

if [ -f "$dest/.done" ]; then
  echo "$dest"
  exit 0
fi

mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "build-deps: fetching sources (poco $poco_ver, pugixml $pugi_ver, libspng $spng_ver)" >&2
apt-get source -qq "poco=$poco_ver" "pugixml=$pugi_ver" "libspng=$spng_ver" >/dev/null 2>&1 ||
  apt-get source -qq poco pugixml libspng >/dev/null
poco_src=$(ls -d "$work"/poco-*/ | head -1)
pugi_src=$(ls -d "$work"/pugixml-*/ | head -1)
spng_src=$(ls -d "$work"/libspng-*/ | head -1)
rm -rf "$dest.partial"; mkdir -p "$dest.partial/include" "$dest.partial/lib"

# pugixml and libspng are one source file each: they are compiled beside POCO's build.
echo "build-deps: building pugixml (wide characters) and libspng (static, zlib)" >&2
$cxx -O2 -std=c++17 -DPUGIXML_WCHAR_MODE -c "$pugi_src/src/pugixml.cpp" -o pugixml.o &
pugi_job=$!
# Its SIMD filters need SSE2, which 32-bit GCC does not assume.
spng_flags="-O2 -DSPNG_STATIC"
[ "$arch" = i686 ] && spng_flags="$spng_flags -msse2"
$tool-gcc-posix $spng_flags -c "$spng_src/spng/spng.c" -o spng.o &
spng_job=$!

echo "build-deps: building POCO Foundation, XML, Util" >&2
# POCO includes two Windows headers with capitals that mingw ships in lower case.
# FASTCALL is pinned empty: expat's parser sees <windows.h>, whose FASTCALL is __fastcall,
# while its tokenizer does not, so calls across the two (XmlUtf8Encode for character
# references) passed arguments in registers to a function reading them from the stack.
mkdir -p casefix
ln -sf /usr/share/mingw-w64/include/winsock2.h casefix/Winsock2.h
ln -sf /usr/share/mingw-w64/include/iphlpapi.h casefix/Iphlpapi.h
off=""
for m in JSON ENCODINGS MONGODB DATA_SQLITE REDIS PDF NET SEVENZIP ZIP CPPPARSER POCODOC PAGECOMPILER \
         PAGECOMPILER_FILE2PAGE ACTIVERECORD ACTIVERECORD_COMPILER NETSSL CRYPTO JWT APACHECONNECTOR \
         DATA DATA_MYSQL DATA_POSTGRESQL DATA_ODBC TESTS PROMETHEUS; do
  off="$off -DENABLE_$m=OFF"
done
cmake -S "$poco_src" -B poco-build -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-$arch.cmake" \
  -DCMAKE_MC_COMPILER="$(command -v $tool-windmc)" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_FOUNDATION=ON -DENABLE_XML=ON -DENABLE_UTIL=ON $off \
  -DCMAKE_CXX_FLAGS="-I$work/casefix -DFASTCALL=" -DCMAKE_C_FLAGS="-I$work/casefix -DFASTCALL=" \
  -DCMAKE_INSTALL_PREFIX="$dest.partial" >poco-configure.log 2>&1 || { tail -30 poco-configure.log >&2; exit 1; }
cmake --build poco-build -j"$(nproc)" >poco-build.log 2>&1 || { tail -40 poco-build.log >&2; exit 1; }
# Install by hand: the packaging patches disable POCO's own install rules.
for m in Foundation XML Util; do
  cp -r "$poco_src/$m/include/Poco" "$dest.partial/include/" 2>/dev/null || true
done
find poco-build -name '*.a' -exec cp {} "$dest.partial/lib/" \;
wait "$pugi_job" || { echo "build-deps: pugixml did not build" >&2; exit 1; }
$tool-ar rcs "$dest.partial/lib/libpugixml.a" pugixml.o
cp "$pugi_src/src/pugixml.hpp" "$pugi_src/src/pugiconfig.hpp" "$dest.partial/include/"
wait "$spng_job" || { echo "build-deps: libspng did not build" >&2; exit 1; }
$tool-ar rcs "$dest.partial/lib/libspng.a" spng.o
cp "$spng_src/spng/spng.h" "$dest.partial/include/"

echo "$poco_ver $pugi_ver $cc_ver $spng_ver" >"$dest.partial/VERSIONS"
rm -rf "$dest"; mv "$dest.partial" "$dest"; touch "$dest/.done"
echo "$dest"
