#!/usr/bin/env bash
# Converts the bundled example application in a copy under build/demo, so the
# repository's own files are never touched, and says where the results are.
set -eu
tarvx=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/build/demo"
rm -rf "$demo"
mkdir -p "$demo"
cp -R "$root/examples/app/." "$demo/"
mkdir -p "$demo/out"
cd "$demo"
status=0
"$tarvx" -p || status=$?
echo
echo "Report file:       $demo/TARVX.REP"
echo "Converted modules: $demo/out"
exit $status
