#!/usr/bin/env bash
# Builds the fuzz targets with clang when a clang that compiles our code is installed, and runs each
# briefly on its seed corpus. Usage: run.sh BUILD_FOLDER [SECONDS] [build|run]
# (build: only configure and build; run: only run what an earlier build made; by default both;
# VX_FUZZ_TARGETS below chooses some of the targets).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/build-env.sh"
build=${1:?build folder}
seconds=${2:-60}
phase=${3:-all}
cxx=$(command -v clang++-16 || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang++-16 not found, fuzz targets skipped"
  exit 0
fi
if [ "$phase" != run ]; then
  jobs=$(vx_jobs)
  # The record units take most of this build: as many at once as in the test build, not the default two.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DVX_RECORD_JOBS="$(vx_record_jobs "$jobs")" >/dev/null
  cmake --build "$build" --parallel "$jobs"
fi
[ "$phase" = build ] && exit 0
# The symbolizer of the compiler that built the targets, for the sanitizer and for the summary below.
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$symbolizer}
# The targets run side by side (each is one thread), each into its own log, shown in order at the end.
# New inputs go to a scratch corpus in the build folder, never into the sources.
fuzz() {
  local target=$1 corpus=$2 work="$build/corpus-${1%_fuzz}"
  mkdir -p "$work"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/" -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 "$work" "$here/$corpus" >"$build/$target.log" 2>&1
}
targets=(persist_open_fuzz:corpus persist_links_fuzz:corpus-links model_prescan_fuzz:corpus-prescan
         model_reader_fuzz:corpus-model drawing_import_fuzz:corpus-drawing thumbnail_extract_fuzz:corpus-thumbnail
         stl_reader_fuzz:corpus-stl http_request_fuzz:corpus-http control_line_fuzz:corpus-control
         jsonrpc_fuzz:corpus-jsonrpc)
# VX_FUZZ_TARGETS="a_fuzz b_fuzz" runs only those.
if [ -n "${VX_FUZZ_TARGETS:-}" ]; then
  chosen=()
  for t in "${targets[@]}"; do
    [[ " $VX_FUZZ_TARGETS " == *" ${t%%:*} "* ]] && chosen+=("$t")
  done
  targets=("${chosen[@]}")
fi
pids=()
for t in "${targets[@]}"; do
  fuzz "${t%%:*}" "${t#*:}" &
  pids+=($!)
done
failed=()
for k in "${!targets[@]}"; do
  target=${targets[$k]%%:*}
  if wait "${pids[$k]}"; then rc=0; else rc=$?; fi
  echo "== $target (exit $rc)"
  cat "$build/$target.log"
  (( rc == 0 )) || failed+=("$target")
done
# The logs are long and a reader may see only their end: the failures again, last, with what stopped each
# and the input that did it (kept in the build folder).
(( ${#failed[@]} == 0 )) && exit 0
# A report found while fuzzing can come out with bare module offsets: those frames are named here.
name_frames() {
  local line
  while IFS= read -r line; do
    if [ -n "$symbolizer" ] && [[ $line =~ \(([^()+]+)\+(0x[0-9a-f]+)\) ]]; then
      line="$line  $("$symbolizer" --obj="${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 2>/dev/null | head -2 | paste -sd' ')"
    fi
    printf '%s\n' "$line"
  done
}
for target in "${failed[@]}"; do
  echo "== failed: $target"
  grep -m 20 -E "^==[0-9]+==ERROR|^SUMMARY|deadly signal|Test unit written|^ +#[0-9]+ " "$build/$target.log" | name_frames || true
done
exit 1
