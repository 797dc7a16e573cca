#!/usr/bin/env bash
# Installs what is missing, builds Vextrel and starts it: the window program when there is a display and
# it was given nothing or one document file, else the command-line program (its interactive prompt on an
# engine of its own when given no arguments).
# VX_JOBS sets the number of jobs (else: from the cores and the available memory, see build-env.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build-env.sh"
bash "$root/scripts/install-deps.sh"

build=${VX_BUILD_DIR:-$root/build/release}
jobs=$(vx_jobs)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF \
      -DVX_RECORD_JOBS="$(vx_record_jobs "$jobs")"
vx_ccache_env "$root"
cmake --build "$build" --parallel "$jobs"

# The window when there is a display to show it on and the arguments are what it takes (nothing, or one
# document file); anything else goes to vextrel-cli, with one line saying why.
why=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  why="no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
elif [ $# -gt 1 ]; then
  why="more than one argument"
elif [ $# -eq 1 ] && [ ! -f "$1" ]; then
  why="'$1' is not a document file"
elif [ ! -x "$build/apps/vextrel/vextrel" ]; then
  why="the window program is not part of this build"
fi
if [ -z "$why" ]; then
  exec "$build/apps/vextrel/vextrel" "$@"
fi
echo "Starting vextrel-cli: $why." >&2
if [ $# -eq 0 ]; then set -- --headless repl; fi
exec "$build/apps/vextrel-cli/vextrel-cli" "$@"
