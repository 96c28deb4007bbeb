#!/usr/bin/env bash
# Runs Vislamp on a private Xvfb, drives it as a person would, and saves screenshots.
# usage: demo.sh VISLAMP XSHOT OUTPUT_DIR
set -euo pipefail
vislamp=$(realpath "$1")
xshot=$(realpath "$2")
out=$3
mkdir -p "$out"
out=$(realpath "$out")

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1; shift
  for _ in $(seq $((seconds * 20))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "demo: timed out waiting for: $*" >&2
  return 1
}

exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wait_for 10 test -s "$work/displayfd"
export DISPLAY=:$(head -n1 "$work/displayfd")

"$vislamp" &
app=$!
wait_for 10 xdotool search --onlyvisible --name '^Vislamp$'

shot() { "$xshot" "$out/$1.png"; echo "  $out/$1.png  ($2)"; }
echo "Screenshots:"
xdotool mousemove 960 800; sleep 0.5
shot 1-idle "the idle bar in its yellow frame"
xdotool mousemove 80 18; sleep 0.5
shot 2-menu "the menu, the Start button under the pointer"
xdotool click 1; xdotool mousemove 960 800; sleep 1
shot 3-running "the sweep running"
sleep 0.3
shot 4-running-later "0.3 s later: the lamp has moved"
xdotool key ctrl+r; sleep 0.5
shot 5-speed-gauge "Ctrl+R: the menu and the speed gauge"
xdotool key ctrl+r ctrl+q
status=0; wait "$app" || status=$?
app=
echo "Vislamp ended with status $status after writing its settings."
