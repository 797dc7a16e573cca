#!/usr/bin/env bash
# The window's figures in a Release build, each case in a program of its own and the cases taken in turn
# round after round, so that a change of the machine's load falls on all of them alike. Each line gives the
# load (uptime) before the case, then the case's counters.
# Usage: bash bench/window_figures.sh [BUILD_DIR (build/rel)] [ROUNDS (3)]
# The build: cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_BENCH=ON -DVX_BUILD_TESTS=OFF
#            ninja -C build/rel vextrel vextrel_window_figures_bench
set -euo pipefail
build=${1:-build/rel}
rounds=${2:-3}
program="$build/bench/vextrel_window_figures_bench"
[ -x "$program" ] || { echo "no $program: build vextrel_window_figures_bench first" >&2; exit 1; }
cases=(
  "BM_WindowAssemblyFrames/components:1/few:0/over_view:1/"
  "BM_WindowAssemblyFrames/components:10000/few:0/over_view:1/"
  "BM_WindowAssemblyFrames/components:100000/few:1/over_view:1/"
  "BM_WindowAssemblyFrames/components:10000/few:1/over_view:1/"
  "BM_WindowAssemblyFrames/components:100000/few:0/over_view:1/"
  "BM_WindowAssemblyFrames/components:1/few:0/over_view:0/"
  "BM_WindowAssemblyFrames/components:10000/few:1/over_view:0/"
  "BM_WindowAssemblyFrames/components:100000/few:1/over_view:0/"
  "BM_WindowLongHistoryOpen/"
  "BM_WindowLongHistoryCancel/"
  "BM_WindowPartEditUnderAssembly/"
)
for ((round = 1; round <= rounds; ++round)); do
  for c in "${cases[@]}"; do
    echo "round $round $(date -u +%H:%M:%S) load $(cut -d' ' -f1-3 /proc/loadavg)"
    "$program" --benchmark_filter="$c" 2>&1 | grep -E '^BM_|^ping meanwhile|^cancellation' || echo "$c: no figure"
  done
done
