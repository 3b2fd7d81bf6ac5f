#!/bin/sh
# Builds and runs the benchmark under Wine: the card access library's overhead per
# export, and one timer tick of the dialog program (which needs an X display:
# Xvfb is used when none is set):
#   tools/benchmark.sh [BUILD_DIR]      (default: build/)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"
cd "$build/bin"
if [ -n "$DISPLAY" ]; then
  exec "$root/tools/wine-run" "$build/wineprefix" qvr_benchmark.exe
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/tools/wine-run" "$build/wineprefix" qvr_benchmark.exe
