#!/usr/bin/env bash
# Succeeds when this machine runs 32-bit x86 programs. Some kernels run 64-bit user code
# only (their IA-32 emulation is off): every i386 program, 32-bit Wine included, then fails
# with "Exec format error". Asked before any 32-bit package is installed, so the probe is
# a program of its own: a static i386 ELF of 93 bytes whose one instruction run is exit(0).
probe=$(mktemp "${TMPDIR:-/tmp}/tm-runs-32bit.XXXXXX") || exit 1
trap 'rm -f "$probe"' EXIT
# ELF header (52 bytes), one loadable segment at 0x08048000 (32 bytes), then the code at
# its entry point 0x08048054: mov eax, 1 (exit); xor ebx, ebx (status 0); int 0x80.
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$probe"
printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' >>"$probe"
printf '\x00\x00\x00\x00' >>"$probe"
printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' >>"$probe"
printf '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' >>"$probe"
printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >>"$probe"
chmod +x "$probe"
"$probe" 2>/dev/null && exit 0
# Where the temporary folder refuses to run programs, a 32-bit loader already installed
# (with 32-bit Wine) answers instead.
[ -x /lib/ld-linux.so.2 ] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
