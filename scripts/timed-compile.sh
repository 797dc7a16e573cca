#!/usr/bin/env bash
# Compiler and linker launcher that records each step's wall time, CPU time and peak memory in
# $VX_MEASURE_LOG, one line each: seconds, user seconds, system seconds, peak kB, output file.
# The step still goes through ccache when there is one (so a machine-wide wrapper keeps its say), with
# the cache off so that every unit is really compiled.
set -u
log=${VX_MEASURE_LOG:?VX_MEASURE_LOG names the log file}
out=?
prev=
for a in "$@"; do
  [ "$prev" = -o ] && out=$a
  prev=$a
done
tm=$(mktemp)
ccache=$(command -v ccache || true)
if [ -n "$ccache" ]; then
  CCACHE_DISABLE=1 "$ccache" /usr/bin/time -f '%e %U %S %M' -o "$tm" "$@"
else
  /usr/bin/time -f '%e %U %S %M' -o "$tm" "$@"
fi
rc=$?
printf '%s %s\n' "$(tail -n 1 "$tm")" "$out" >>"$log"
rm -f "$tm"
exit $rc
