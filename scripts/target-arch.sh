#!/usr/bin/env bash
# Prints the Windows architecture the project builds for on this machine: i686, unless the
# machine cannot run 32-bit programs (some kernels run 64-bit user code only; 32-bit Wine
# then cannot start), where everything is built for x86_64 and run under 64-bit Wine.
# TM_ARCH=i686 or TM_ARCH=x86_64 chooses by hand.
if [ -n "${TM_ARCH:-}" ]; then
  echo "$TM_ARCH"
elif bash "$(dirname "$0")/runs-32bit.sh"; then
  echo i686
else
  echo x86_64
fi
