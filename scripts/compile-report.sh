#!/usr/bin/env bash
# Lists the heaviest compiles and links of a scripts/timed-compile.sh log, by peak memory and by time.
# Usage: compile-report.sh LOG [COUNT]
set -euo pipefail
log=${1:?log file}
count=${2:-10}
table() {
  awk '{ printf "%8.1f %8.1f %7d  %s\n", $1, $2 + $3, $4 / 1024, $5 }'
}
echo "   wall s    cpu s  peak MB  output"
echo "-- compiles by peak memory"
grep '\.o$' "$log" | sort -k4,4nr | head -n "$count" | table
echo "-- compiles by CPU time"
grep '\.o$' "$log" | awk '{ print $2 + $3, $0 }' | sort -k1,1nr | cut -d' ' -f2- | head -n "$count" | table
echo "-- links by peak memory"
grep -v '\.o$' "$log" | sort -k4,4nr | head -n "$count" | table
awk '/\.o$/ { n++; cpu += $2 + $3; if ($4 > m) m = $4 } END { printf "%d compiles, %.0f CPU s in all, heaviest %d MB\n", n, cpu, m / 1024 }' "$log"
