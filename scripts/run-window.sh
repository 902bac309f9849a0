#!/usr/bin/env bash
# Shows the settings window: `make run` calls it inside with-wine-env.sh, after the build.
# Usage: run-window.sh BUILD_FOLDER
#
# The program and its UI package are copied into BUILD_FOLDER/run, where the program keeps
# its settings file and log between runs. On the user's own display the window stays until
# the user closes it. On the private Xvfb that with-wine-env.sh starts when there is no
# display, nobody could see it: the window is pictured instead (BUILD_FOLDER/run/window.png),
# closed through its own close button, and the script says where the picture is.
set -euo pipefail
build=$(realpath "${1:?build folder}")
run="$build/run"
mkdir -p "$run"
cp -f "$build/Tessamond.exe" "$build/Tessamond.ui" "$run/"

if [ -z "${TM_PRIVATE_DISPLAY:-}" ]; then
  echo "run-window: starting $run/Tessamond.exe on $DISPLAY; close the window to end"
  # The exit code is the program's: 0 after a normal close.
  exec wine "$run/Tessamond.exe"
fi

picture="$run/window.png"
rm -f "$picture" "$run/window.bmp"
wine "$build/tests/WindowProbe.exe" "$(winepath -w "$run/Tessamond.exe")" "$(winepath -w "$picture")" SetClose
[ -f "$picture" ] || picture="$run/window.bmp"
echo "run-window: the window's picture is $picture"
