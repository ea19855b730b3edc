#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the setup program need.
# Runs quietly when everything is present; says what to install when it cannot.
set -eu
pkgs="cmake g++ make pkg-config libgtest-dev libgmock-dev libfinal-dev libgpm-dev tmux clang libclang-rt-14-dev man-db valgrind"
missing=""
for p in $pkgs; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q $missing >/dev/null || { apt-get update -q >/dev/null && apt-get install -y -q $missing >/dev/null; }
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  echo "Installing:$missing"
  sudo apt-get install -y -q $missing >/dev/null
else
  echo "Missing Debian packages:$missing" >&2
  echo "Install them by hand:  sudo apt-get install$missing" >&2
  exit 1
fi
