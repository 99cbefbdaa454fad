#!/usr/bin/env bash
# Times the window program's start beside a bare Qt Widgets window, the floor of start-up: the
# milliseconds from exec to the first mapped window (the program's about box, the bare window),
# alternating the two under one X server (Xvfb with openbox) on a free display. Then the idle memory
# of both (VmRSS a few seconds after start, the main window up) and how many shared libraries each
# has mapped. Prints each run, the medians and the ratios. Run by hand, after a release build:
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-9}
[[ $build = /* ]] || build=$PWD/$build
program=$build/src/kelvor-firmware-manager
[ -x "$program" ] || { echo "no $program: build the release tree first" >&2; exit 2; }
for tool in Xvfb openbox cc g++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
runtime=
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work" ${runtime:+"$runtime"}' EXIT

# Our own two tools: first-map times a window's appearance, bare is the plainest Qt window.
cc -O2 -o "$work/first-map" bench/startbench/first-map.c -lX11
g++ -O2 -fPIC -std=c++17 -o "$work/bare" bench/startbench/bare.cpp $(pkg-config --cflags --libs Qt6Widgets)

display=
for n in $(seq 70 99); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=:$n
    break
  fi
done
[ -n "$display" ] || { echo "no free X display between :70 and :99" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

# A user of its own: no settings, no secret store, no session bus. The runtime folder, where the
# program keeps its single-instance lock (written through to the disk), is on tmpfs as a desktop
# session's /run/user/UID is; the lock is cleared between runs (first-map ends the program with
# SIGTERM, which leaves it behind).
export HOME=$work/home DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d -p "$work")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
mkdir -p "$HOME"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
: >"$work/bare.times"
: >"$work/program.times"
"$work/first-map" bare "$work/bare" >/dev/null # warm the caches once for each
"$work/first-map" About "$program" >/dev/null
for run in $(seq "$runs"); do
  rm -f "$XDG_RUNTIME_DIR"/*.lock
  b=$("$work/first-map" bare "$work/bare")
  p=$("$work/first-map" About "$program")
  echo "$b" >>"$work/bare.times"
  echo "$p" >>"$work/program.times"
  printf 'run %d: bare window %.1f ms, program (about box) %.1f ms\n' "$run" "$b" "$p"
done
b=$(median <"$work/bare.times")
p=$(median <"$work/program.times")
printf 'median: bare window %.1f ms, program %.1f ms, ratio %.2f\n' "$b" "$p" "$(echo "$p / $b" | bc -l)"

# Idle memory and libraries, a few seconds after start: the about box has closed by itself (the last
# check counts as recent on a first start) and the main window is up.
idle() {
  rm -f "$XDG_RUNTIME_DIR"/*.lock
  "$1" >/dev/null 2>&1 &
  local pid=$!
  sleep "${IDLE_SECONDS:-3}"
  local rss libraries
  if [ "$2" = program ] && command -v xwininfo >/dev/null &&
    ! xwininfo -name KelvorFirmwareManager 2>/dev/null | grep -q IsViewable; then
    echo "note: the main window was not up yet; set IDLE_SECONDS higher" >&2
  fi
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  libraries=$(awk '$6 ~ /\.so(\.|$)/ {print $6}' "/proc/$pid/maps" | sort -u | wc -l)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$rss $libraries"
}
read -r brss blibs < <(idle "$work/bare" bare)
read -r prss plibs < <(idle "$program" program)
printf 'idle: bare window %.1f MB, program %.1f MB, ratio %.2f; shared libraries mapped: bare %d, program %d\n' \
  "$(echo "$brss / 1024" | bc -l)" "$(echo "$prss / 1024" | bc -l)" "$(echo "$prss / $brss" | bc -l)" "$blibs" "$plibs"
