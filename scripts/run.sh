#!/usr/bin/env bash
# Installs what is missing, builds Vextrel and starts the program when it exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"

build=${VX_BUILD_DIR:-$root/build/release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# Clean clones build in other folders; without this, debug info puts the folder in every hash.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
cmake --build "$build" --parallel "${VX_JOBS:-$(nproc)}"

if [ -x "$build/apps/vextrel/vextrel" ]; then
  exec "$build/apps/vextrel/vextrel" "$@"
fi
echo "Built in $build; the window program is not part of this build yet."
