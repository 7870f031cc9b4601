#!/usr/bin/env bash
# Builds the game (Release) and starts it; the options are passed through,
# for example: ./run.sh --window --width 1280 --height 720
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh" build

build="$root/build/run"
cache="$build/CMakeCache.txt"
# Only a new build folder (or one configured otherwise, or whose last
# configure failed) is configured here: the build itself configures again
# when a CMake file or the list of sources has changed.
if [ ! -f "$cache" ] || { [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; } ||
    ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" ||
    ! grep -qx 'SELVAR_BUILD_TESTS:BOOL=OFF' "$cache" ||
    ! grep -qx 'SELVAR_BUILD_BENCHMARKS:BOOL=OFF' "$cache"; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSELVAR_BUILD_TESTS=OFF \
          -DSELVAR_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target all

if [ ! -x "$build/Selvar" ]; then
    echo "run.sh: everything that exists is built, but the game executable is not there yet."
    exit 0
fi
exec "$build/Selvar" "$@"
