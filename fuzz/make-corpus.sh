#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets from realistic S87 code: the modules of the
# golden cases (tests/golden/*/src), of the example application and the hand-written seeds
# in fuzz/seeds/; and, apart in <corpus directory>/findings/<target>, every saved finding of
# fuzz/findings/ (run again by the tests, but not used as seeds of a fuzzing campaign).
#   make-corpus.sh <repository root> <corpus directory>
# lexer: one file per distinct source line; pass1: one file per module; run: one
# application per case (two of its modules, its configuration, its first database header).
set -eu
root=$1
out=$2
rm -rf "$out"
mkdir -p "$out/lexer" "$out/pass1" "$out/run" "$out/findings/lexer" "$out/findings/pass1" "$out/findings/run"

put() {  # put <target> <file>: store a copy named by its content's hash
  local h
  h=$(sha1sum "$2" | cut -c1-16)
  cp "$2" "$out/$1/$h"
}

shopt -s nullglob nocaseglob
apps=("$root"/tests/golden/*/ "$root"/examples/app/)
modules=()
for app in "${apps[@]}"; do
  for m in "$app"src/*.prg; do modules+=("$m"); done
done
for m in "$root"/fuzz/seeds/pass1/*; do modules+=("$m"); done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for m in "${modules[@]}"; do
  put pass1 "$m"
  # Each line of each module is a lexer seed.
  n=0
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    printf '%s' "$line" > "$tmp/line"
    put lexer "$tmp/line"
  done < "$m"
done
for s in "$root"/fuzz/seeds/lexer/*; do put lexer "$s"; done

# One application of the whole-run target per case: modules A and B, configuration,
# database header, separated by the line "@@@@".
sep=$'\n@@@@\n'
for app in "${apps[@]}"; do
  mods=("$app"src/*.prg)
  [ ${#mods[@]} -gt 0 ] || continue
  cfg=("$app"TARVX.CFG "$app"tarvx.cfg)
  dbf=("$app"*/*.dbf "$app"*.dbf)
  {
    cat "${mods[0]}"
    printf '%s' "$sep"
    [ ${#mods[@]} -gt 1 ] && cat "${mods[1]}"
    printf '%s' "$sep"
    [ ${#cfg[@]} -gt 0 ] && cat "${cfg[0]}"
    printf '%s' "$sep"
    [ ${#dbf[@]} -gt 0 ] && head -c 4096 "${dbf[0]}"
  } > "$tmp/app"
  put run "$tmp/app"
  # The same application with modules taken pairwise further down the list.
  for ((i = 2; i + 1 < ${#mods[@]}; i += 2)); do
    { cat "${mods[$i]}"; printf '%s' "$sep"; cat "${mods[$((i + 1))]}"; printf '%s' "$sep";
      [ ${#cfg[@]} -gt 0 ] && cat "${cfg[0]}"; } > "$tmp/app"
    put run "$tmp/app"
  done
done
for s in "$root"/fuzz/seeds/run/*; do put run "$s"; done

for t in lexer pass1 run; do
  for f in "$root"/fuzz/findings/"$t"/*; do put "findings/$t" "$f"; done
done
exit 0
