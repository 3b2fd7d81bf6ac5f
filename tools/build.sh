#!/bin/sh
# Installs what is missing, configures and builds:
#   tools/build.sh [BUILD_DIR [TARGET]]      (default: build/, everything)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

"$root/tools/install-deps"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build" ${2:+--target "$2"}
