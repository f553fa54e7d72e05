#!/bin/bash
# Time from starting Quorlin to its main window being mapped, on a private X server, and the
# resident memory after start. Needs xvfb and x11-utils (xwininfo). Usage from the repository
# root after a build: bench/start_time.sh [runs]
set -u
runs=${1:-3}
display=:$((150 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
home=$(mktemp -d)
cp -r data/demo/. "$home"/
export DISPLAY=$display QUORLIN_MPV_OPTIONS=ao=null XDG_RUNTIME_DIR=$(mktemp -d)
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  build/app/quorlin --home "$home" 2>/dev/null &
  pid=$!
  until xwininfo -root -tree 2>/dev/null | grep -q "Quorlin V2.0"; do sleep 0.01; done
  end=$(date +%s%N)
  sleep 1
  echo "run $i: $(( (end - start) / 1000000 )) ms to the mapped window;" \
       "resident memory after 1 s: $(awk '/VmRSS/ {print $2, $3}' /proc/$pid/status)"
  kill $pid
  wait $pid 2>/dev/null
done
rm -rf "$home"
