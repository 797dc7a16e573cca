#!/usr/bin/env bash
# Runs every fenced `vextrel-cli` block of the README and the documents under docs/ as a headless script, each
# in an empty folder with a home of its own, so that what the documents show runs as shown.
# Usage: bash scripts/check-doc-examples.sh PATH-TO-vextrel-cli
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:?usage: check-doc-examples.sh PATH-TO-vextrel-cli}
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-doc-examples-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home VEXTREL_NO_UPDATE=1 LP_NUM_THREADS=2
unset DISPLAY WAYLAND_DISPLAY
count=0 failed=0
while IFS= read -r doc; do
  # One file per block: NAME.N.txt
  awk -v out="$work/blocks" -v base="$(echo "${doc#"$root"/}" | tr '/' '_')" '
    /^```vextrel-cli[ \t]*$/ { n++; file = out "/" base "." n ".txt"; inside = 1; next }
    /^```/ && inside { inside = 0; close(file); next }
    inside { print > file }
  ' "$doc" 2>/dev/null || true
done < <(mkdir -p "$work/blocks"; find "$root/README.md" "$root/docs" -name '*.md' | sort)
for block in "$work"/blocks/*.txt; do
  [ -e "$block" ] || continue
  count=$((count + 1))
  run=$work/run.$count
  mkdir -p "$run" "$HOME"
  if ! (cd "$run" && "$cli" --headless --quiet run "$block" >"$run.log" 2>&1); then
    failed=$((failed + 1))
    echo "FAILED: $(basename "$block")"; sed 's/^/  /' "$run.log" | tail -5
  fi
done
echo "doc examples: $count blocks, $failed failed"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
