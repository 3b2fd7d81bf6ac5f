#!/bin/sh
# Builds and runs the benchmark of the card access library under Wine:
#   tools/benchmark.sh [BUILD_DIR]      (default: build/)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build" qvr_benchmark
cd "$build/bin"
exec "$root/tools/wine-run" "$build/wineprefix" qvr_benchmark.exe
