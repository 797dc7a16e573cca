#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# VX_SANITIZE=ON (the default here) builds with AddressSanitizer and UndefinedBehaviorSanitizer.
# VX_JOBS sets the number of jobs (else: from the cores and the available memory, see build-env.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-env.sh"
bash "$root/scripts/install-deps.sh"

sanitize=${VX_SANITIZE:-ON}
build=${VX_BUILD_DIR:-$root/build/test}
jobs=$(vx_jobs)
record_jobs=$(vx_record_jobs "$jobs")
echo "test: $jobs jobs, $record_jobs record-heavy units and $(vx_link_jobs) links at once ($(vx_available_mb) MB available)"
vx_configure_test "$root" "$build" "$sanitize" "$record_jobs"
vx_ccache_env "$root"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/cmake/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# CHOLMOD runs the direct sparse solves on OpenMP threads, which by default spin while they wait for
# work: with test programs side by side on every core, they would spin against each other.
export OMP_WAIT_POLICY=PASSIVE
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600 --label-exclude whole
# Then each test program once with all its cases in one process (label "whole"), which shows a case
# that depends on or spoils what an earlier one left: under CI, or with VX_WHOLE=ON.
if [ "${CI:-}" = true ] || [ "${VX_WHOLE:-}" = ON ]; then
  ctest --output-on-failure --parallel "$jobs" --label-regex '^whole$'
fi

# Under CI the libFuzzer targets (tests/fuzz) are built with clang and run for a minute each.
if [ "${CI:-}" = true ]; then
  bash "$root/tests/fuzz/run.sh" "$build-fuzz" "${VX_FUZZ_SECONDS:-60}"
fi
