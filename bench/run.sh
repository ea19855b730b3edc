#!/usr/bin/env bash
# Benchmark of the converter (make bench): generates a full-size application (999 modules) and
# one of half that size under build/bench once, converts each with `tarvx -p` in the default
# configuration and in a second one, and prints side by side the cost of each run against the
# cost of reading the sources, per phase, and its peak memory.
# Extra arguments go to bench.py (for example --modules 200 --runs 1, or --base OTHER_TARVX to
# measure a second converter in the same run).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tarvx=${TARVX:-$root/build/tarvx}
work=$root/build/bench
mkdir -p "$work"
# The phase marks are taken inside the converter by a small preloaded library; without a C
# compiler the benchmark falls back to the arrival times of the console output.
marks=()
if cc -O2 -shared -fPIC -o "$work/libmarks.so" "$root/bench/marks.c" -ldl 2>/dev/null; then
  marks=(--marks-lib "$work/libmarks.so")
fi
exec python3 "$root/bench/bench.py" "$tarvx" "$work" "${marks[@]}" "$@"
