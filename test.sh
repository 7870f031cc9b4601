#!/usr/bin/env bash
# Builds and runs every test: a release build, then a debug build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the thread-safety
# tests under ThreadSanitizer, then each fuzz target for a short while
# (clang, libFuzzer, both sanitizers). Starts its own X server (Xvfb, 24-bit)
# for the tests that need a display and gives SDL its dummy audio driver.
#
# SELVAR_TEST_STAGES chooses stages (default "release asan tsan fuzz");
# SELVAR_FUZZ_SECONDS is the time of each fuzz target (default 20).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
started="$(date +%s)"
"$root/tools/install-deps.sh" build test

stages="${SELVAR_TEST_STAGES:-release asan tsan fuzz}"
jobs="$(nproc)"

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and reports it on a pipe, so
# parallel runs on one machine never collide.
start_xvfb() {
    local fifo="$scratch/display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension GLX \
        3>"$fifo" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local number
    if ! read -r -t 30 number <"$fifo"; then
        echo "test.sh: Xvfb did not start" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$number"
    echo "test.sh: Xvfb on $DISPLAY"
}
start_xvfb

# Tests render with Mesa's software rasteriser and play into SDL's dummy
# audio driver; nothing assumes a screen or a sound card.
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=x11

configure_and_test() {
    local name="$1"; shift
    local build="$root/build/$name"
    echo "=== test.sh: $name build ==="
    cmake -S "$root" -B "$build" "$@" >/dev/null
    cmake --build "$build" --parallel "$jobs" --target "${BUILD_TARGET:-all}"
    echo "=== test.sh: $name tests ==="
    # A test program that crashes or whose sanitizer reports anything exits
    # non-zero, and ctest then fails the stage.
    (cd "$build" && ctest --output-on-failure --no-tests=error --parallel "$jobs" \
        --timeout 900 ${CTEST_ARGS:-})
}

for stage in $stages; do
    case "$stage" in
    release)
        CTEST_ARGS="" configure_and_test release -DCMAKE_BUILD_TYPE=Release
        ;;
    asan)
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1"
        export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
        CTEST_ARGS="-LE bench" configure_and_test asan -DCMAKE_BUILD_TYPE=Debug \
            -DSELVAR_SANITIZE=ON -DSELVAR_BUILD_BENCHMARKS=OFF
        unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
        ;;
    tsan)
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
        BUILD_TARGET=tsan_tests CTEST_ARGS="-L tsan" configure_and_test tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DSELVAR_TSAN=ON -DSELVAR_BUILD_BENCHMARKS=OFF
        unset TSAN_OPTIONS
        ;;
    fuzz)
        # Only the fuzz targets and their seeds are built; tools/fuzz.sh runs
        # two at a time and fails on any report.
        echo "=== test.sh: fuzz build ==="
        cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSELVAR_FUZZ=ON >/dev/null
        cmake --build "$root/build/fuzz" --parallel "$jobs" --target fuzz_targets
        echo "=== test.sh: fuzz runs ==="
        "$root/tools/fuzz.sh" "$root/build/fuzz" "${SELVAR_FUZZ_SECONDS:-20}"
        ;;
    *)
        echo "test.sh: unknown stage $stage" >&2
        exit 2
        ;;
    esac
done
echo "test.sh: all stages passed ($stages) in $(( $(date +%s) - started )) s"
