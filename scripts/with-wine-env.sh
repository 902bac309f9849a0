#!/usr/bin/env bash
# Runs a command with the project's Wine prefix ready, a persistent wineserver, and a
# display: an Xvfb at 24-bit depth when DISPLAY is not set.
# Usage: with-wine-env.sh PREFIX COMMAND...
#
# Several runs may use one prefix at once (a suite, and a single test or a benchmark beside
# it): the prefix's wineserver and its Xvfb are shared by all of them, and the last run to
# leave stops them. No run stops what another run started or still uses.
#
# When the command is ctest, it also gets lanes: desktops of their own, each with its own
# Xvfb, its own copy of the prefix (PREFIX-lanes/N, made once and kept for later runs) and
# its own wineserver. ctest hands each suite that needs a desktop one lane (see
# cmake/Testing.cmake), so several such suites run at once and none shares a screen, a
# registry, mutex names or broadcasts with another. TM_LANES sets how many (default: one
# per core, at most 8); scripts/wine-run.sh puts a suite on the lane it was given. A lane
# belongs to one run at a time.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:?prefix}"); shift
source "$here/scripts/wine-arch.sh"

# Who uses the prefix: every run holds PREFIX.users shared while it lasts, and PREFIX.lock
# while it starts or stops the prefix's server and display, so the last run's stop never
# meets another's start. Every process the run starts closes the run's own files first
# (close_own_fds, or `unlocked` in the foreground): a server or a program left behind must
# not keep holding a lock or a holder's pipe.
own_fds=()
close_own_fds() { for fd in "${own_fds[@]}"; do exec {fd}>&-; done; }
unlocked() { (close_own_fds; exec "$@"); }
mkdir -p "$(dirname "$prefix")"
exec {start_lock}>"$prefix.lock"
own_fds+=("$start_lock")
flock "$start_lock"
exec {users_lock}>"$prefix.users"
own_fds+=("$users_lock")
flock -s "$users_lock"

unlocked bash "$here/scripts/wine-prefix.sh" "$prefix" || exit 1
export WINEPREFIX="$prefix" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pids=()
lane_xvfb=()
holder_pids=()
holder_fds=()
servers=()
run_dir=$(mktemp -d)
shared_display_file="$prefix.display"
# Prints "N PID" of the prefix's own Xvfb from its record while that process still runs and
# is an Xvfb: a record left by a run that was killed may name an Xvfb that ended (and waits,
# unreaped, as a zombie) or a process number reused since.
shared_xvfb() {
  local n pid stat
  read -r n pid 2>/dev/null <"$shared_display_file" && [ -n "$n" ] && [ -n "$pid" ] &&
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) && [[ $stat == *"(Xvfb) "[!Z]* ]] && echo "$n $pid"
}
cleanup() {
  for fd in "${holder_fds[@]}"; do exec {fd}>&-; done
  # The lanes are this run's alone.
  for p in "${servers[@]}"; do
    [ "$p" = "$prefix" ] || WINEPREFIX=$p wineserver -k >/dev/null 2>&1
  done
  for pid in "${holder_pids[@]}" "${xvfb_pids[@]}"; do kill "$pid" >/dev/null 2>&1; done
  # The prefix's server and display go with the last run that uses them. Stops are taken
  # one at a time, so of two runs leaving together one sees the other gone.
  flock "$start_lock"
  if flock -n -x "$users_lock"; then
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    local n pid
    if read -r n pid < <(shared_xvfb); then kill "$pid" >/dev/null 2>&1; fi
    rm -f "$shared_display_file"
  fi
  rm -rf "$run_dir"
}
trap cleanup EXIT
# A run ended by a signal still leaves the prefix as the last run must.
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts an Xvfb that picks a free display itself and writes its number to FILE: runs
# starting at once (several work trees on one machine) never share a screen.
start_xvfb() {
  (close_own_fds; exec Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$1" >/dev/null 2>&1) &
  xvfb_pids+=($!)
}
# Prints the display number written to FILE by the Xvfb with PID, once it is there.
display_of() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && break
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  tr -dc '0-9' <"$1"
}
# The display of the prefix's own Xvfb, shared by every run without a display of its own:
# Wine's desktop process stays on the display of the run that started it, so that display
# must last as long as the prefix's server. It is started in a session of its own (an
# interrupt of the run that started it does not reach it) and stopped by the last run.
# Prints the display number; the caller holds the start lock.
shared_display() {
  local n pid
  if read -r n pid < <(shared_xvfb); then
    echo "$n"
    return
  fi
  (close_own_fds; exec setsid Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$run_dir/display" \
    >/dev/null 2>&1) &
  pid=$!
  n=$(display_of "$run_dir/display" "$pid")
  [ -n "$n" ] && echo "$n $pid" >"$shared_display_file" && echo "$n"
}

# Starts the wineserver of WINEPREFIX, unless it runs, and keeps Wine's service processes
# up on DISPLAY. They are started by the first program that needs them and inherit its
# output: started from a test, they would hold ctest's pipe open until the time-out. Start
# them here with no output, and keep a console program waiting on a pipe so they stay for
# the whole run. Waiting for the desktop itself is left to the caller (wait_desktop).
start_services() {
  servers+=("$WINEPREFIX")
  unlocked wineserver -p >/dev/null 2>&1
  local hold="$run_dir/hold.${#servers[@]}" fd
  mkfifo "$hold"
  (close_own_fds; exec wine cmd.exe <"$hold" >/dev/null 2>&1) &
  holder_pids+=($!)
  exec {fd}>"$hold"
  holder_fds+=($fd)
  own_fds+=($fd)
}
wait_desktop() { unlocked wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1; }

# Copies the prefix to DEST: the system folder, nearly all of its size and never written
# by the tests, as hard links, everything else (registry, profile) as files of its own.
copy_prefix() {
  local system=drive_c/windows/system32
  mkdir -p "$1" &&
    tar -C "$prefix" --exclude="./$system" -cf - . | tar -C "$1" -xf - &&
    cp -al "$prefix/$system" "$1/$system"
}

# Makes the lane DEST. A lane's display has no window manager, so Wine is told to manage
# the lane's windows itself: a window it leaves to a manager is waited for, 2 s in vain,
# every time it is hidden or destroyed.
lane_mark=.tessamond-lane-v2
make_lane() {
  # tar keeps whole seconds of a file's time: the lane's stamp takes the prefix's own, or
  # the lane would look older than its prefix and be made again at every run.
  copy_prefix "$1.new" && touch -r "$stamp" "$1.new/$(basename "$stamp")" &&
    WINEPREFIX="$1.new" unlocked wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 &&
    WINEPREFIX="$1.new" wineserver -w &&
    touch "$1.new/$lane_mark" && mv "$1.new" "$1"
}

lanes=0
if [ "$(basename "${1:-}")" = ctest ]; then
  lanes=${TM_LANES:-$(nproc)}
  [ -n "${TM_LANES:-}" ] || [ "$lanes" -le 8 ] || lanes=8
fi
lane_ids=()
if [ "$lanes" -gt 0 ]; then
  # A lane is a copy of the finished prefix, remade only when the prefix was remade. Each
  # run locks the lanes it uses: a second run at the same time takes other ones.
  lanes_root="$prefix-lanes"
  mkdir -p "$lanes_root"
  stamp=$(ls -d "$prefix"/.tessamond-prefix-* | head -1)
  n=1
  while [ ${#lane_ids[@]} -lt "$lanes" ]; do
    exec {lock}>"$lanes_root/$n.lock"
    if flock -n "$lock"; then
      lane_ids+=($n)
      own_fds+=("$lock")
    else
      exec {lock}>&-
    fi
    n=$((n + 1))
  done
  for id in "${lane_ids[@]}"; do
    lane="$lanes_root/$id"
    lane_stamp="$lane/$(basename "$stamp")"
    if [ ! -f "$lane_stamp" ] || [ "$stamp" -nt "$lane_stamp" ] || [ ! -f "$lane/$lane_mark" ]; then
      rm -rf "$lane" "$lane.new"
      make_lane "$lane" &
    fi
  done
  wait
fi

if [ -z "${DISPLAY:-}" ]; then
  n=$(shared_display)
  [ -n "$n" ] || { echo "with-wine-env: could not start Xvfb" >&2; exit 1; }
  # Programs that would wait for a person (make run) learn that nobody sees this screen.
  export TM_PRIVATE_DISPLAY=1
  export DISPLAY=":$n"
fi

if [ "$lanes" -gt 0 ]; then
  for id in "${lane_ids[@]}"; do
    start_xvfb "$run_dir/display.lane$id"
    lane_xvfb[$id]=${xvfb_pids[-1]}
  done
  spec='{"version": {"major": 1, "minor": 0}, "local": [{"lanes": ['
  sep=""
  for id in "${lane_ids[@]}"; do
    n=$(display_of "$run_dir/display.lane$id" "${lane_xvfb[$id]}")
    [ -n "$n" ] || { echo "with-wine-env: could not start Xvfb for lane $id" >&2; exit 1; }
    export "TM_LANE_DISPLAY_$id=:$n"
    spec="$spec$sep{\"id\": \"$id\", \"slots\": 1}"
    sep=", "
  done
  echo "$spec]}]}" >"$run_dir/lanes.json"
  export TM_LANES_ROOT="$lanes_root"
  waits=()
  for id in "${lane_ids[@]}"; do
    var=TM_LANE_DISPLAY_$id
    WINEPREFIX="$lanes_root/$id" DISPLAY=${!var} start_services
    WINEPREFIX="$lanes_root/$id" DISPLAY=${!var} wait_desktop &
    waits+=($!)
  done
fi

start_services
wait_desktop
flock -u "$start_lock"
[ "$lanes" -gt 0 ] && wait "${waits[@]}"
if [ "$lanes" -gt 0 ]; then
  set -- "$1" --resource-spec-file "$run_dir/lanes.json" "${@:2}"
fi
unlocked "$@"
