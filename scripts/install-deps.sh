#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the setup program need.
# Runs quietly when everything is present; says what to install when it cannot.
# Without the optional packages the build works and the tests that need them are skipped,
# each saying why (tmux: the terminal tests; clang: the fuzz corpora; man-db: the manual
# pages' check; valgrind: the memcheck run).
set -eu
required="cmake g++ make pkg-config libgtest-dev libgmock-dev libfinal-dev libgpm-dev"
optional="tmux clang libclang-rt-14-dev man-db valgrind"
# Not a Debian system: CMake says what is missing.
command -v dpkg-query >/dev/null 2>&1 || exit 0
missing_of() {
  local list=""
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      list="$list $p"
    fi
  done
  echo "$list"
}
need=$(missing_of $required)
want=$(missing_of $optional)
missing="$need$want"
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q $missing >/dev/null || { apt-get update -q >/dev/null && apt-get install -y -q $missing >/dev/null; }
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  echo "Installing:$missing"
  sudo apt-get install -y -q $missing >/dev/null
elif [ -n "$need" ]; then
  echo "Missing Debian packages:$missing" >&2
  echo "Install them by hand:  sudo apt-get install$missing" >&2
  exit 1
else
  echo "Optional packages not installed:$want (the tests that need them are skipped)" >&2
fi
