#!/usr/bin/env bash
# Runs the converter under valgrind memcheck once on each golden case (tests/golden/NAME
# with an expected/ directory and no PENDING file), set up as the golden test sets it up:
# the directory named by the case's `inputs` file (relative to the repository root) is
# copied into a fresh directory, then the case's own files on top of it, the directories of
# expected/ are created, and the program runs there with the flags of the case's `args` file. A case fails on any memcheck error, on any block
# definitely or indirectly lost (blocks still reachable at exit are allowed: the program
# keeps its run reachable on purpose), and on an exit status other than the case's
# expected/status (0 when there is none).
#
# usage: golden_memcheck.sh TARVX_BINARY SOURCE_ROOT
set -u
bin=$1
root=$2
golden=$root/tests/golden
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed: memcheck run skipped"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvx-memcheck-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

fail=0
ran=0
for cdir in "$golden"/*/; do
  cdir=${cdir%/}
  name=$(basename "$cdir")
  [ -d "$cdir/expected" ] || continue
  [ -e "$cdir/PENDING" ] && continue
  dir="$work/$name"
  mkdir -p "$dir"
  if [ -f "$cdir/inputs" ]; then
    rel=$(head -n1 "$cdir/inputs" | tr -d '\r')
    if [ ! -d "$root/$rel" ]; then
      echo "FAIL $name: inputs names no directory: $root/$rel"
      fail=1
      continue
    fi
    cp -R "$root/$rel/." "$dir/"
  fi
  for f in "$cdir"/* "$cdir"/.[!.]*; do
    [ -e "$f" ] || continue
    case $(basename "$f") in expected|README|README.md|args|PENDING|inputs) continue ;; esac
    cp -R "$f" "$dir/"
  done
  (cd "$cdir/expected" && find . -mindepth 1 -type d) | while read -r d; do mkdir -p "$dir/$d"; done
  args=()
  [ -f "$cdir/args" ] && read -r -a args <"$cdir/args"
  want=0
  [ -f "$cdir/expected/status" ] && want=$(head -n1 "$cdir/expected/status" | tr -d '\r')
  log="$work/$name.memcheck"
  (cd "$dir" && NO_COLOR=1 valgrind -q --error-exitcode=1 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect --log-file="$log" \
      "$bin" "${args[@]}" >"$work/$name.stdout" 2>"$work/$name.stderr")
  status=$?
  ran=$((ran + 1))
  problem=""
  # With -q, memcheck writes nothing unless it found something.
  if [ -s "$log" ]; then problem="memcheck reported errors or leaks"; fi
  if [ "$status" != "$want" ]; then problem="${problem:+$problem; }exit status $status, expected $want"; fi
  if [ -n "$problem" ]; then
    fail=1
    echo "FAIL $name: $problem (args: ${args[*]:-none})"
    sed 's/^/  /' "$log"
    echo "  --- error channel:"
    sed 's/^/  /' "$work/$name.stderr"
  else
    echo "ok   $name"
  fi
done
if [ "$ran" = 0 ]; then
  echo "no golden case found under $golden"
  exit 1
fi
exit $fail
