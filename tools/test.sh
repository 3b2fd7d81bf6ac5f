#!/bin/sh
# Builds everything and runs every test under Wine and Xvfb:
#   tools/test.sh [BUILD_DIR]      (default: build/)
# Installs what is missing from Debian's packages first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"

# One Wine server for the whole run, so that each test program starts quickly.
prefix="$build/wineprefix"
mkdir -p "$prefix"
WINEPREFIX="$prefix" wineserver -p </dev/null >/dev/null 2>&1 &
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT

xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure
