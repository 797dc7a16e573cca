#!/usr/bin/env bash
# Builds the test configuration from nothing with every compile and link measured (wall and CPU
# seconds, peak memory), then lists the heaviest. Usage: measure-compiles.sh [BUILD_FOLDER] [COUNT]
# The log stays in BUILD_FOLDER/compile-stats.txt. Wall seconds depend on the machine's load; peak
# memory hardly does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-env.sh"
build=$(realpath -m "${1:-$root/build/measure}")
count=${2:-10}
log="$build/compile-stats.txt"
jobs=$(vx_jobs)
rm -rf "$build"
mkdir -p "$build"
vx_configure_test "$root" "$build" "${VX_SANITIZE:-ON}" "$(vx_record_jobs "$jobs")" \
    -DVX_CCACHE="$root/scripts/timed-compile.sh" -DCMAKE_CXX_LINKER_LAUNCHER="$root/scripts/timed-compile.sh" \
    >/dev/null
export VX_MEASURE_LOG=$log
start=$(date +%s)
cmake --build "$build" --parallel "$jobs"
echo "measure: built in $(( $(date +%s) - start )) s with $jobs jobs"
"$root/scripts/compile-report.sh" "$log" "$count"
