#!/bin/sh
# Builds everything and runs the demonstration program QVRDeviceSample.exe under
# Wine on the simulated card, in a window on the X display named by DISPLAY:
#   tools/run-demo.sh [BUILD_DIR]      (default: build/)
# Installs what is missing from Debian's packages first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "$DISPLAY" ]; then
  echo "run-demo: no X display (DISPLAY is not set); run it from a desktop session" >&2
  exit 1
fi
"$root/tools/build.sh" "$build"

# A prefix of its own, whose windows the desktop's window manager frames.
cd "$build/bin"
QVR_WINE_MANAGED=1 exec "$root/tools/wine-run" "$build/wineprefix-desktop" QVRDeviceSample.exe
