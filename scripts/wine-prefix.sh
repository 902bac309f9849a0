#!/usr/bin/env bash
# Creates the project's own Wine prefix once (about 12 s), with the font replacements the
# kit's faces need and without the crash dialog. Usage: wine-prefix.sh PREFIX
set -euo pipefail
prefix=${1:?prefix folder}
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/wine-arch.sh"
stamp="$prefix/.tessamond-prefix-v3-$WINEARCH"
[ -f "$stamp" ] && exit 0
# A prefix made for the other architecture cannot be reused.
if [ -d "$prefix" ] && ls "$prefix"/.tessamond-prefix-* >/dev/null 2>&1; then
  rm -rf "$prefix"
fi

export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
echo "wine-prefix: creating $prefix" >&2
wineboot -i >/dev/null 2>&1
# Windows faces that do not exist here: without a replacement GDI+ draws no text at all.
# A program that crashes is not held by the debugger's dialog, which nobody would see: the
# debugger prints the backtrace to the program's output and the process ends with the code
# of its exception.
reg=$(mktemp --suffix=.reg)
cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"
"Arial"="WenQuanYi Micro Hei"
"微软雅黑"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"宋体"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"
"新宋体"="WenQuanYi Micro Hei"
"黑体"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"=""

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
iconv -f UTF-8 -t UTF-16LE "$reg" | { printf '\xff\xfe'; cat; } >"$reg.u16"
wine regedit /S "$(winepath -w "$reg.u16")" >/dev/null 2>&1
wineserver -w
rm -f "$reg" "$reg.u16"
touch "$stamp"
