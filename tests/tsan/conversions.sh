#!/usr/bin/env bash
# conversions.sh TARVX SOURCE_ROOT PYTHON: converts a generated application of 60 modules
# with TARVX_THREADS=1 and with TARVX_THREADS=4 under each setting below and compares the
# console, the report and every output module (the date line left out).
set -eu
tarvx=$1 root=$2 python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" "$root/bench/gen.py" "$work/app" --modules 60 >/dev/null

settings=(
  ""
  "KEYCASE=UPPER IMPLICITLOCALS=YES FORCEALIAS=YES FLAGMACROS=YES TABWIDTH=3"
  "KEYCASE=LOWER WORDCASE=UPPER HEADERS=YES"
)
fail=0
for s in "${settings[@]}"; do
  for threads in 1 4; do
    dir="$work/t$threads"
    rm -rf "$dir"
    cp -r "$work/app" "$dir"
    for kv in $s; do
      key=${kv%%=*}
      grep -v "^$key=" "$dir/TARVX.CFG" >"$dir/cfg" || true
      echo "$kv" >>"$dir/cfg"
      mv "$dir/cfg" "$dir/TARVX.CFG"
    done
    rm -rf "$dir/out" && mkdir -p "$dir/out"
    status=0
    (cd "$dir" && TARVX_THREADS=$threads "$tarvx" -p >console.txt 2>errors.txt) || status=$?
    if [ "$status" != 0 ] || [ -s "$dir/errors.txt" ]; then
      echo "settings '$s', $threads threads: status $status"
      cat "$dir/errors.txt"
      fail=1
    fi
    for f in "$dir"/out/*; do grep -v '^//  on ' "$f" >"$f.cmp" && mv "$f.cmp" "$f"; done
  done
  for f in console.txt TARVX.REP out; do
    if ! diff -r -q "$work/t1/$f" "$work/t4/$f" >/dev/null; then
      echo "settings '$s': $f differs between 1 and 4 threads"
      diff -r "$work/t1/$f" "$work/t4/$f" | head -20
      fail=1
    fi
  done
done
exit $fail
