#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# VX_SANITIZE=ON (the default here) builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

sanitize=${VX_SANITIZE:-ON}
build=${VX_BUILD_DIR:-$root/build/test}
# -O1 with line tables: the record descriptors instantiate large readers and writers, which -O2 with
# sanitizers and full debug info takes many minutes per file to compile; traces still name every line.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DVX_SANITIZE="$sanitize" -DVX_BUILD_TESTS=ON -DVX_BUILD_BENCH=OFF
jobs=${VX_JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# Clean clones build in other folders; without this, debug info puts the folder in every hash.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/cmake/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600

# Under CI the libFuzzer targets (tests/fuzz) are built with clang and run for a minute each.
if [ "${CI:-}" = true ]; then
  bash "$root/tests/fuzz/run.sh" "$build-fuzz" "${VX_FUZZ_SECONDS:-60}"
fi
