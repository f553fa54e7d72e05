#!/bin/sh
# Builds the fuzz targets when needed and runs each for SECONDS on a copy of its seed corpus.
# Exits non-zero on any finding: a crash, a sanitizer report, a broken property, a leak, an input
# that takes over 10 s. The inputs that found something are kept in the build's fuzz-findings/.
# Needs clang. QUORLIN_FUZZ_BUILD names another build folder than build-fuzz.
set -eu
seconds=${1:?usage: fuzz/run.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORLIN_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQUORLIN_FUZZ=ON
fi
cmake --build "$build" -j2

# The settings and song-list targets write and sync a file per input: memory is far quicker.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
findings=$build/fuzz-findings
mkdir -p "$findings"
status=0
for seeds in "$root"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  mkdir "$work/$name"
  cp "$seeds"* "$work/$name/"
  if (cd "$work" && "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
        -artifact_prefix="$findings/$name-" "$work/$name" >"$work/$name.log" 2>&1); then
    echo "$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$name.log")"
  else
    status=1
    echo "$name: FINDING"
    tail -n 40 "$work/$name.log"
  fi
done
exit $status
