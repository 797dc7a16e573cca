#!/usr/bin/env bash
# Builds the fuzz targets with clang when a clang that compiles our code is installed, and runs each
# briefly on its seed corpus. Usage: run.sh BUILD_FOLDER [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/build-env.sh"
build=${1:?build folder}
seconds=${2:-60}
cxx=$(command -v clang++-16 || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang++-16 not found, fuzz targets skipped"
  exit 0
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build "$build" --parallel "$(vx_jobs)"
# New inputs go to a scratch corpus in the build folder, never into the sources.
work="$build/corpus-persist-open"
mkdir -p "$work"
"$build/persist_open_fuzz" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$here/corpus"

work="$build/corpus-persist-links"
mkdir -p "$work"
"$build/persist_links_fuzz" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$here/corpus-links"

work="$build/corpus-model-prescan"
mkdir -p "$work"
"$build/model_prescan_fuzz" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$here/corpus-prescan"

work="$build/corpus-drawing-import"
mkdir -p "$work"
"$build/drawing_import_fuzz" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$here/corpus-drawing"

work="$build/corpus-thumbnail"
mkdir -p "$work"
"$build/thumbnail_extract_fuzz" -max_total_time="$seconds" -timeout=10 -artifact_prefix="$build/" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$here/corpus-thumbnail"
