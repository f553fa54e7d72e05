#!/bin/bash
# Time from starting Quorlin to its main window being mapped, on a private X server, and the
# resident memory after start. The map is seen as it happens (xev on the root window), not
# polled. Needs xvfb and x11-utils. Usage from the repository root after a build:
# bench/start_time.sh [runs]; QUORLIN_BIN chooses another build of the program.
set -u
runs=${1:-5}
program=${QUORLIN_BIN:-build/app/quorlin}
display=:$((150 + RANDOM % 50))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
home=$(mktemp -d)
cp -r data/demo/. "$home"/
export DISPLAY=$display QUORLIN_MPV_OPTIONS=ao=null XDG_RUNTIME_DIR=$(mktemp -d)
times=()
for i in $(seq "$runs"); do
  events=$(mktemp -u)
  mkfifo "$events"
  xev -root -event substructure >"$events" &
  watcher=$!
  exec 3<"$events"
  sleep 0.3
  start=$(date +%s%N)
  "$program" --home "$home" 2>/dev/null &
  pid=$!
  while read -r line <&3; do
    [[ $line == MapNotify* ]] && break
  done
  end=$(date +%s%N)
  kill $watcher
  exec 3<&-
  rm -f "$events"
  sleep 1
  ms=$(( (end - start) / 1000000 ))
  times+=("$ms")
  echo "run $i: $ms ms to the mapped window;" \
       "resident memory after 1 s: $(awk '/VmRSS/ {print $2, $3}' /proc/$pid/status)"
  kill $pid
  wait $pid 2>/dev/null
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median:", a[int((NR+1)/2)], "ms over", NR, "runs"}'
rm -rf "$home"
