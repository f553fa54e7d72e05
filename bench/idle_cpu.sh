#!/bin/bash
# CPU used by the headless mode while nothing rings: its threads' time on a CPU (from
# /proc/PID/task/*/schedstat, in nanoseconds) over a quiet stretch, as a share of one core.
# Usage from the repository root after a build: bench/idle_cpu.sh [seconds, default 600]
# QUORLIN_BIN chooses another build of the headless program.
set -u
seconds=${1:-600}
program=${QUORLIN_BIN:-build/app/quorlin-headless}
home=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$home"' EXIT
cp -r data/demo/. "$home"/
QUORLIN_MPV_OPTIONS=ao=null "$program" --home "$home" >/dev/null 2>&1 &
pid=$!
sleep 5 # past the start
cpu_ns() { cat /proc/$pid/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {print sum}'; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' /proc/$pid/task/*/status | awk '{s += $1} END {print s}'; }
before=$(cpu_ns)
woken=$(wakeups)
sleep "$seconds"
after=$(cpu_ns)
woken=$(( $(wakeups) - woken ))
awk -v ns=$((after - before)) -v s="$seconds" -v w="$woken" 'BEGIN {
  printf "idle headless over %d s: %.1f ms of CPU = %.4f %% of one core; %.1f wakeups a second\n",
         s, ns / 1e6, ns / (s * 1e7), w / s }'
