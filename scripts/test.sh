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
# A sanitized test build takes about 14 GB (each GUI test program links the whole application, ASan's
# and UBSan's data included) and the fuzz build beside it one more: say so before the linker fails late.
mkdir -p "$build"
free_gb=$(df -Pk "$build" | awk 'NR == 2 { print int($4 / 1048576) }')
if [ -n "$free_gb" ] && (( free_gb < 18 )); then
  echo "test: only $free_gb GB free on the build's disk; the build needs about 16 GB and may stop with \"No space left on device\"" >&2
fi
vx_configure_test "$root" "$build" "$sanitize" "$record_jobs"
vx_ccache_env "$root"
cmake --build "$build" --parallel "$jobs"
# A CI build is never built again, and its disk may be shared: the tests need only the programs, so the
# objects' gigabytes go before the fuzz build beside the tests needs the room (a CI run once stopped there
# with "No space left on device").
if [ "${CI:-}" = true ]; then
  find "$build" -name '*.o' -delete
  echo "test: $(df -Pk "$build" | awk 'NR == 2 { print int($4 / 1048576) }') GB free once the objects are gone"
fi

# intercept_tls_get_addr=0: g++ 12's runtime takes a heap block that happens to sit at one offset in a page
# for an old glibc's thread-local header, and the leak checker's tracer then dies at exit (a failure with no
# leak, seen under load).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/cmake/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The programs' thread policy (libs/pennox/posix/thread_policy.hpp) for the test programs, from their
# start: CHOLMOD's OpenMP threads and OpenBLAS's never spin while they wait for work (with test programs
# side by side on every core, they would spin against each other), and no test program that links
# OpenBLAS starts a pool of one thread per core at load, each polling for a tenth of a second.
export OMP_WAIT_POLICY=PASSIVE
export OPENBLAS_NUM_THREADS=1
export OPENBLAS_THREAD_TIMEOUT=4
# Under CI the libFuzzer targets (tests/fuzz) are built with clang and run for a minute each. Their build
# waits for no test, so it runs beside the tests at the lowest priority, in a third of the jobs: it takes
# the cores the tests leave idle (window tests mostly wait for frames) and little of their memory.
fuzz_pid=
if [ "${CI:-}" = true ]; then
  VX_JOBS=$(( jobs / 3 > 2 ? jobs / 3 : 2 )) nice -n 19 bash "$root/tests/fuzz/run.sh" "$build-fuzz" 0 build \
    >"$build-fuzz-build.log" 2>&1 &
  fuzz_pid=$!
fi
cd "$build"
# Under CI, or with VX_WHOLE=ON, each test program also runs once with all its cases in one process
# (label "whole"), which shows a case that depends on or spoils what an earlier one left. Both kinds go
# in one run, so that the long whole runs fill the cores the last cases leave.
if [ "${CI:-}" = true ] || [ "${VX_WHOLE:-}" = ON ]; then
  ctest --output-on-failure --parallel "$jobs" --timeout 600
else
  ctest --output-on-failure --parallel "$jobs" --timeout 600 --label-exclude whole
fi

if [ -n "$fuzz_pid" ]; then
  if wait "$fuzz_pid"; then tail -n 3 "$build-fuzz-build.log"; else cat "$build-fuzz-build.log"; exit 1; fi
  bash "$root/tests/fuzz/run.sh" "$build-fuzz" "${VX_FUZZ_SECONDS:-60}" run
fi
