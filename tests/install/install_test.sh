#!/usr/bin/env bash
# Installs a build into a temporary prefix (and once more staged with DESTDIR) and checks
# what a user gets: the files in their places, the installed converter on a copy of the
# example application, both manual pages rendered without warnings, and the installed
# setup program showing a help topic from the installed help file, with TARVX unset.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
#
# Exit status 0 when every check passed, 1 when one failed, and 77 (skipped) when none failed
# but a part could not run for want of a tool (man, tmux); the output names the part and why.
set -u

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvx-install.XXXXXX")
socket="tarvx-install-$$"
# The tmux server's socket goes into the test's own directory, not into /tmp, which may not be
# writable.
export TMUX_TMPDIR="$tmp"
failures=0
skipped=""

cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

skip() {
  echo "SKIP: $*"
  skipped="$skipped
  $*"
}

# Shows a file's contents after a failed check, so that the log says what was found.
show() {
  echo "---- $1:" >&2
  cat "$1" >&2 2>/dev/null || echo "(missing)" >&2
  echo "----" >&2
}

installed_files="bin/tarvx bin/tarvxset share/tarvx/tarvxhlx.txt share/man/man1/tarvx.1 share/man/man1/tarvxset.1"

check_layout() {  # $1: the root the files should be in
  for f in $installed_files; do
    [ -f "$1/$f" ] || fail "$1/$f was not installed"
  done
  for f in bin/tarvx bin/tarvxset; do
    [ -x "$1/$f" ] || fail "$1/$f is not executable"
  done
  cmp -s "$1/share/tarvx/tarvxhlx.txt" "$source/setup/tarvxhlx.txt" ||
    fail "$1/share/tarvx/tarvxhlx.txt differs from setup/tarvxhlx.txt"
  for page in tarvx.1 tarvxset.1; do
    cmp -s "$1/share/man/man1/$page" "$source/docs/$page" ||
      fail "$1/share/man/man1/$page differs from docs/$page"
  done
}

# --- 1. Install into a prefix, and staged under DESTDIR. ---------------------------------
prefix="$tmp/prefix"
if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  fail "cmake --install --prefix $prefix failed"
  show "$tmp/install.log"
  exit 1
fi
check_layout "$prefix"

# The staged prefix must not exist on this machine, so that a DESTDIR that was ignored shows.
staged_prefix="/tarvx-install-test-$$"
if [ -e "$staged_prefix" ]; then
  fail "$staged_prefix exists before the staged install"
elif ! DESTDIR="$tmp/stage" cmake --install "$build" --prefix "$staged_prefix" \
       >"$tmp/stage.log" 2>&1; then
  fail "DESTDIR=$tmp/stage cmake --install --prefix $staged_prefix failed"
  show "$tmp/stage.log"
else
  check_layout "$tmp/stage$staged_prefix"
  if [ -e "$staged_prefix" ]; then
    fail "the staged install wrote into $staged_prefix itself"
    rm -rf "$staged_prefix"
  fi
fi

# --- 2. The installed converter on a copy of the example application. --------------------
app="$tmp/app"
cp -R "$source/examples/app" "$app"
mkdir -p "$app/out"
status=0
(cd "$app" && NO_COLOR=1 "$prefix/bin/tarvx" -p >"$tmp/console.txt" 2>"$tmp/error.txt") || status=$?
report="$app/TARVX.REP"
if [ "$status" != 0 ]; then
  fail "tarvx -p on the example ended with status $status"
  show "$tmp/console.txt"; show "$tmp/error.txt"; show "$report"
fi
[ -s "$tmp/error.txt" ] && { fail "tarvx wrote to the error channel"; show "$tmp/error.txt"; }
if [ ! -f "$report" ]; then
  fail "no report file $report"
else
  # The report is the one the golden case of the example expects, apart from the data-space
  # total, which that case leaves out.
  expected_report="$source/tests/golden/example_app/expected/report.lines"
  if ! diff <(grep -v '^Total data space = ' "$report") "$expected_report" >&2; then
    fail "the report of the example differs from $expected_report"
  fi
  grep -Eq '^Total data space = [1-9][0-9]* bytes$' "$report" ||
    fail "the report's data space total is not a positive number"
  grep -Eq '^No of vars = [1-9][0-9]*$' "$report" ||
    fail "the report's variable total is not a positive number"
fi
for m in CUSTEDIT MAIN TOTALS; do
  out="$app/out/$m.cl5"
  if [ ! -f "$out" ]; then
    fail "no converted module $out"
  elif [ "$(tail -n 1 "$out")" != "// End of file" ]; then
    fail "$out does not end with the end-of-file line"
    show "$out"
  fi
done
for f in "$source"/examples/app/src/*; do
  cmp -s "$f" "$app/src/$(basename "$f")" || fail "the source module $(basename "$f") was changed"
done

# --- 3. Both manual pages render without warnings. -----------------------------------------
pages="tarvx tarvxset"
if ! command -v man >/dev/null 2>&1; then
  skip "the manual pages were not rendered: man is not installed"
  pages=""
fi
for page in $pages; do
  file="$prefix/share/man/man1/$page.1"
  if ! MANWIDTH=80 LC_ALL=C man --warnings -l "$file" >"$tmp/$page.txt" 2>"$tmp/$page.err"; then
    fail "man -l $file failed"
  fi
  if [ -s "$tmp/$page.err" ]; then
    fail "man --warnings -l $file printed warnings"
    show "$tmp/$page.err"
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^$section\$" "$tmp/$page.txt" || fail "the page $page(1) has no section $section"
  done
  grep -Eq "^ +$page +- " "$tmp/$page.txt" || fail "the NAME line of $page(1) does not name $page"
done

# --- 4. The installed setup program shows a topic of the installed help file. -------------
screen() { tmux -L "$socket" capture-pane -p 2>/dev/null; }

# Waits until the screen shows the text (a fixed string), at most 15 seconds.
wait_for() {
  local deadline=$((SECONDS + 15))
  while [ $SECONDS -le $deadline ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for '$1' on the screen of tarvxset"
  screen >&2
  return 1
}

wait_gone() {
  local deadline=$((SECONDS + 15))
  while [ $SECONDS -le $deadline ]; do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "timed out waiting for '$1' to leave the screen of tarvxset"
  screen >&2
  return 1
}

keys() { tmux -L "$socket" send-keys "$@"; sleep 0.2; }

help_file="$prefix/share/tarvx/tarvxhlx.txt"
# The words that open the text of topic 1 (the configuration file field, which has the focus
# when the program starts): the line after the header line that begins with "01".
topic_words=$(awk 'found { print $1, $2, $3, $4; exit } /^ *0?1([^0-9]|$)/ { found = 1 }' "$help_file")
if [ -z "$topic_words" ]; then
  fail "the installed help file has no text for topic 1"
elif ! command -v tmux >/dev/null; then
  skip "the installed tarvxset was not started: tmux is not installed"
else
  # A copy of the example project as the working directory: no help file there, none beside
  # the installed program, so only the installed share/tarvx copy can answer. The installed
  # bin/ is not on the PATH: the converter beside the program must be found without it.
  cp -R "$source/examples/app" "$tmp/work"
  script="$tmp/run-tarvxset.sh"
  {
    echo '#!/bin/sh'
    echo "cd '$tmp/work' || exit 99"
    echo 'unset TARVX'
    for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
      [ -n "${!v:-}" ] && echo "export $v='${!v}'"
    done
    echo 'export TERM=xterm LANG=C LC_ALL=C'
    echo "'$prefix/bin/tarvxset' --encoding=ASCII"
    echo 'echo "__EXIT__ $?"'
    echo 'sleep 600'
  } >"$script"
  chmod +x "$script"
  # tmux runs the script with the shell of SHELL, which may be nologin or no POSIX shell.
  if ! SHELL=/bin/sh tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "$script"; then
    fail "tmux could not start tarvxset"
  elif wait_for "Tarvex Setup" && wait_for "The environment variable 'TARVX' is not set"; then
    keys Enter
    wait_gone "The environment variable 'TARVX' is not set"
    keys F1
    if wait_for "TOPIC : Configuration file name" && wait_for "$topic_words"; then
      keys Enter
      wait_gone "TOPIC : Configuration file name"
      # Without the installed help file the same request finds none: the text shown came
      # from share/tarvx and from nowhere else.
      mv "$help_file" "$help_file.away"
      keys F1
      wait_for "Help file 'tarvxhlx.txt' not found" && keys Enter
      mv "$help_file.away" "$help_file"
    fi
    # Run_TVX ends the program and runs the installed converter in the working directory;
    # the saved configuration does not ask for pass 2, so it analyses and reports.
    keys M-r
    if wait_for "__EXIT__ 0"; then
      grep -qx "No of Modules = 6" "$tmp/work/TARVX.REP" 2>/dev/null ||
        { fail "Run_TVX left no report of the example in the working directory"; show "$tmp/work/TARVX.REP"; }
      [ -z "$(ls "$tmp/work/out" 2>/dev/null)" ] || fail "Run_TVX wrote modules without pass 2"
    fi
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
if [ -n "$skipped" ]; then
  echo "install test passed, but these parts were skipped:$skipped"
  exit 77
fi
echo "install test passed"
