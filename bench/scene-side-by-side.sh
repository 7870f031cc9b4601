#!/usr/bin/env bash
# Runs the peer framework's reference scene and our drawing of the same
# scene (drawing_scene_bench) side by side, alternating which goes first,
# for each rasteriser thread count, and prints the median ms per frame of
# each case with the ratios peer / ours (above 1: ours is faster).
#
# Usage: bench/scene-side-by-side.sh [ANCHOR_DIR]
#   ANCHOR_DIR (or SELVAR_LOVE_SCENE): the folder with the scene's run.sh,
#     main.lua and conf.lua; default ../shared/anchors/love-scene beside the
#     repository.
# Environment:
#   SELVAR_SCENE_ROUNDS    rounds per thread count (3)
#   SELVAR_SCENE_THREADS   the LP_NUM_THREADS values to run ("8 1")
#   SELVAR_SCENE_FRAMES, SELVAR_SCENE_WARMUP  frames per case and frames left
#     out, for both programs (300 and 30, as the scene's own script)
#   SELVAR_SCENE_BENCH     the benchmark program (build/release/bench/drawing/
#     drawing_scene_bench, built by a Release build)
#   SELVAR_SCENE_DRAWERS   our drawers to run ("GLESDrawer GLImmediateDrawer")
# Needs the Debian packages love and xvfb (tools/install-deps.sh bench).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
anchor="${1:-${SELVAR_LOVE_SCENE:-$root/../shared/anchors/love-scene}}"
rounds="${SELVAR_SCENE_ROUNDS:-3}"
threads="${SELVAR_SCENE_THREADS:-8 1}"
frames="${SELVAR_SCENE_FRAMES:-300}"
warmup="${SELVAR_SCENE_WARMUP:-30}"
bench="${SELVAR_SCENE_BENCH:-$root/build/release/bench/drawing/drawing_scene_bench}"
drawers="${SELVAR_SCENE_DRAWERS:-GLESDrawer GLImmediateDrawer}"

if [ ! -f "$anchor/run.sh" ]; then
    echo "scene-side-by-side: no run.sh in $anchor (give the scene's folder)" >&2
    exit 1
fi
if [ ! -x "$bench" ]; then
    echo "scene-side-by-side: $bench is missing; build the Release configuration first" >&2
    exit 1
fi
"$root/tools/install-deps.sh" bench

results="$(mktemp)"
trap 'rm -f "$results"' EXIT

peer() {
    LP_NUM_THREADS="$1" LOVEBENCH_FRAMES="$frames" LOVEBENCH_WARMUP="$warmup" \
        bash "$anchor/run.sh" | awk -v t="$1" '/^RESULT/ {print t, "LOVE", $2, $3, $8}'
}
ours() {
    # One program per drawer, each in a fresh X server like the peer's.
    for drawer in $drawers; do
        LP_NUM_THREADS="$1" SELVAR_SCENE_FRAMES="$frames" SELVAR_SCENE_WARMUP="$warmup" \
            SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x720x24" \
            "$bench" --benchmark_filter="_${drawer}/" 2>/dev/null |
            awk -v t="$1" '/^RESULT/ {print t, $2, $3, $4, $7}'
    done
}

echo "load before: $(uptime)"
for t in $threads; do
    for ((round = 1; round <= rounds; ++round)); do
        if ((round % 2 == 1)); then
            peer "$t" >>"$results"
            ours "$t" >>"$results"
        else
            ours "$t" >>"$results"
            peer "$t" >>"$results"
        fi
        echo "LP_NUM_THREADS=$t round $round done ($(uptime | sed 's/.*load/load/'))" >&2
    done
done
echo "load after: $(uptime)"

python3 - "$results" "$frames" "$warmup" <<'EOF'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
cases = ["0_baseline_clear_present", "a_1000_draw_quad_setColor", "b_1000_spritebatch_rebuilt",
         "c_10000_spritebatch_rebuilt", "d_100_print_72pt"]
print(f"frames {int(sys.argv[3]) + 1}..{sys.argv[2]} of each case; medians of the rounds; "
      "ms per frame; ratio = LOVE / ours")
for threads in dict.fromkeys(r[0] for r in rows):
    def median(who, case, column):
        values = [float(r[column]) for r in rows if r[0] == threads and r[1] == who and r[2] == case]
        return statistics.median(values) if values else float("nan")
    n = len([r for r in rows if r[0] == threads and r[1] == "LOVE" and r[2] == cases[0]])
    print(f"\nLP_NUM_THREADS={threads} ({n} rounds)")
    print(f"{'case':30} {'LOVE':>9} {'GLESDrawer':>11} {'ratio':>6} {'GLImmediate':>12} {'ratio':>6}"
          f" {'submit LOVE/GLES/Imm':>22}")
    for case in cases:
        peer = median("LOVE", case, 3)
        gles = median("GLESDrawer", case, 3)
        imm = median("GLImmediateDrawer", case, 3)
        submit = "/".join(f"{median(w, case, 4):.2f}"
                          for w in ("LOVE", "GLESDrawer", "GLImmediateDrawer"))
        print(f"{case:30} {peer:9.2f} {gles:11.2f} {peer / gles:6.2f} {imm:12.2f} {peer / imm:6.2f}"
              f" {submit:>22}")
EOF
