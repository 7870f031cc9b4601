#!/usr/bin/env bash
# Runs the fuzz targets of a fuzzing build (configured with SELVAR_FUZZ) for
# a while each and fails when any reports anything: a crash, a failed check,
# a sanitizer report, a leak, a time-out or running out of memory.
#
# Usage: tools/fuzz.sh BUILD_FOLDER SECONDS [TARGET...]
#
# All targets by default; FUZZ_JOBS (default 2) run at once. Each target's
# corpus grows in BUILD_FOLDER/fuzz/corpus/<target>/ from run to run; the
# inputs a target finds fault with go to BUILD_FOLDER/fuzz/findings/<target>/
# and its output to BUILD_FOLDER/fuzz/logs/<target>.log. Reproduce a finding
# with the target's program and the file as its only argument.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 2 ]; then
    echo "usage: tools/fuzz.sh BUILD_FOLDER SECONDS [TARGET...]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
list="$build/fuzz/targets.txt"
if [ ! -f "$list" ]; then
    echo "fuzz: no $list; configure $build with -DSELVAR_FUZZ=ON and build fuzz_targets" >&2
    exit 2
fi
jobs="${FUZZ_JOBS:-2}"

# Every input becomes a scratch file that the target opens and reads; on a
# RAM folder that is some twenty times faster than on a disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch="$(mktemp -d /dev/shm/selvar-fuzz.XXXXXX)"
else
    scratch="$(mktemp -d)"
fi
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

declare -A program limit folders
order=()
while read -r name exe max_len seeds; do
    [ -n "$name" ] || continue
    program[$name]="$exe"
    limit[$name]="$max_len"
    folders[$name]="$seeds"
    order+=("$name")
done <"$list"
if [ $# -gt 0 ]; then
    for name in "$@"; do
        if [ -z "${program[$name]:-}" ]; then
            echo "fuzz: no target $name (targets: ${order[*]})" >&2
            exit 2
        fi
    done
    order=("$@")
fi

# One target for the given time. Its result line goes to $scratch/<name>.result.
run_target() {
    local name="$1"
    local corpus="$build/fuzz/corpus/$name"
    local findings="$build/fuzz/findings/$name"
    local log="$build/fuzz/logs/$name.log"
    mkdir -p "$corpus" "$findings" "$build/fuzz/logs" "$scratch/$name"
    # A process may use 2 GB; one allocation may ask for up to 4 GB, as
    # stb_image does for a PNG whose chunks claim 2 GB: it reserves that much
    # and frees it untouched when the data is not there.
    # shellcheck disable=SC2086 # the seed folders are a list
    TMPDIR="$scratch/$name" "${program[$name]}" -max_total_time="$seconds" \
        -max_len="${limit[$name]}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" ${folders[$name]} \
        >"$log" 2>&1
    local status=$?
    local runs
    runs="$(awk '/stat::number_of_executed_units/ {print $2}' "$log" | tail -n 1)"
    if [ "$status" -eq 0 ] &&
        ! grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)' "$log"; then
        echo "pass $name ${runs:-0}" >"$scratch/$name.result"
    else
        echo "fail $name ${runs:-0} $status" >"$scratch/$name.result"
    fi
}

echo "fuzz: ${#order[@]} targets, ${seconds} s each, $jobs at a time"
running=0
for name in "${order[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$name" &
    running=$((running + 1))
done
wait

passed=0
failed=0
for name in "${order[@]}"; do
    read -r verdict _ runs status <"$scratch/$name.result"
    if [ "$verdict" = pass ]; then
        passed=$((passed + 1))
        echo "fuzz: $name passed, $runs inputs"
    else
        failed=$((failed + 1))
        echo "fuzz: $name FAILED (status $status) after $runs inputs; $build/fuzz/logs/$name.log:" >&2
        grep -E -A40 'fuzz check failed|ERROR: |runtime error:' "$build/fuzz/logs/$name.log" | head -n 60 >&2
        ls "$build/fuzz/findings/$name" >&2
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
