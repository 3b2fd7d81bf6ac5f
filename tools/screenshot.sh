#!/bin/sh
# Takes the README's picture of the dialog program: the real program on the
# simulated card, with card 0 open and lamps lit, in a Wine desktop on a virtual
# X display (Xvfb), framed as a window manager would frame it:
#   tools/screenshot.sh [BUILD_DIR]      (default: build/; writes docs/dialog.png)
# Installs what is missing (and ImageMagick, which takes the picture) first.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/tools/build.sh" "$build"
if ! command -v import >/dev/null; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -q --no-install-recommends imagemagick
fi

# The program with the test agent beside it (build/dialog), which brings the
# dialog into the state of the picture and waits while it is taken.
runs="$build/dialog-runs/picture"
mkdir -p "$runs"
rm -f "$runs/ready" "$runs/taken" "$runs/settled" "$runs/report.txt"
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
export QVR_AGENT_REPORT="$(windows_path "$runs/report.txt")"
export QVR_AGENT_ARGS="--gtest_also_run_disabled_tests --gtest_filter=Picture.DISABLED_ConnectedCard"
export QVR_PICTURE_READY="$(windows_path "$runs/ready")"
export QVR_PICTURE_TAKEN="$(windows_path "$runs/taken")"
export QVR_PICTURE_FILE="$root/docs/dialog.png"
export QVR_RUNS="$runs"

prefix="$build/wineprefix"
cd "$build/dialog"
# The lamps are set anew on every tick of the dialog's timer, so a capture can
# catch one half redrawn: the picture is the first of two captures in a row, a
# moment apart, that agree.
xvfb-run -a -s "-screen 0 1200x900x24" sh -c '
  "$0" "$1" explorer /desktop=QVRDeviceSample,1100x850 QVRDeviceSample.exe &
  for i in $(seq 600); do [ -f "$QVR_RUNS/ready" ] && break; sleep 0.1; done
  if [ -f "$QVR_RUNS/ready" ]; then
    capture() { import -window root -crop 1100x850+0+0 +repage "ppm:$QVR_RUNS/$1.ppm"; }
    capture last
    for i in $(seq 50); do
      sleep 0.25
      capture next
      if cmp -s "$QVR_RUNS/last.ppm" "$QVR_RUNS/next.ppm"; then
        convert "$QVR_RUNS/last.ppm" -trim +repage -define png:exclude-chunks=date,time "$QVR_PICTURE_FILE"
        touch "$QVR_RUNS/settled"
        break
      fi
      mv "$QVR_RUNS/next.ppm" "$QVR_RUNS/last.ppm"
    done
  fi
  touch "$QVR_RUNS/taken"
  wait
' "$root/tools/wine-run" "$prefix"
grep -q "QVR_AGENT_RESULT 0 1" "$runs/report.txt" || { cat "$runs/report.txt"; exit 1; }
[ -f "$runs/settled" ] || { echo "screenshot: the dialog did not settle into one picture" >&2; exit 1; }
echo "screenshot: $root/docs/dialog.png"
