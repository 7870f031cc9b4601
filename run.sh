#!/usr/bin/env bash
# Builds the game (Release) and starts it; the options are passed through,
# for example: ./run.sh --window --width 1280 --height 720
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh" build

build="$root/build/run"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSELVAR_BUILD_TESTS=OFF \
      -DSELVAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target all

if [ ! -x "$build/Selvar" ]; then
    echo "run.sh: everything that exists is built, but the game executable is not there yet."
    exit 0
fi
exec "$build/Selvar" "$@"
