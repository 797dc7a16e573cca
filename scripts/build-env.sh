# Sourced by the build scripts: how many jobs to run and how the test build is configured.

# Peak memory of the heaviest compile of the test build, in MB, as scripts/measure-compiles.sh last
# measured it (with some margin). Every job is given this much of the available memory.
: "${VX_COMPILE_PEAK_MB:=1200}"
: "${VX_LINK_PEAK_MB:=3000}"

# The memory this process's cgroup may still take, in MB (limit less usage, reclaimable file pages
# counted free), or nothing when no limit applies. A container or CI runner often has a limit well
# below the machine's memory, which /proc/meminfo does not show.
vx_cgroup_headroom_mb() {
  local line dir limit usage inactive
  # cgroup v2: one "0::/path" line.
  line=$(grep -m1 '^0::' /proc/self/cgroup 2>/dev/null) || line=
  if [ -n "$line" ]; then
    dir=/sys/fs/cgroup${line#0::}
    [ -f "$dir/memory.max" ] || dir=/sys/fs/cgroup
    if [ -f "$dir/memory.max" ] && [ -f "$dir/memory.current" ]; then
      limit=$(<"$dir/memory.max")
      usage=$(<"$dir/memory.current")
      inactive=$(awk '$1 == "inactive_file" { print $2 }' "$dir/memory.stat" 2>/dev/null)
    fi
  fi
  # cgroup v1: the memory controller's own line.
  if [ -z "${limit:-}" ]; then
    line=$(grep -m1 -E '^[0-9]+:([^:]*,)?memory(,[^:]*)?:' /proc/self/cgroup 2>/dev/null) || line=
    if [ -n "$line" ]; then
      dir=/sys/fs/cgroup/memory${line##*:}
      [ -f "$dir/memory.limit_in_bytes" ] || dir=/sys/fs/cgroup/memory
      if [ -f "$dir/memory.limit_in_bytes" ] && [ -f "$dir/memory.usage_in_bytes" ]; then
        limit=$(<"$dir/memory.limit_in_bytes")
        usage=$(<"$dir/memory.usage_in_bytes")
        inactive=$(awk '$1 == "total_inactive_file" { print $2 }' "$dir/memory.stat" 2>/dev/null)
      fi
    fi
  fi
  [[ "${limit:-max}" =~ ^[0-9]+$ ]] || return 0
  [[ "${usage:-}" =~ ^[0-9]+$ ]] || return 0
  [[ "${inactive:-0}" =~ ^[0-9]+$ ]] || inactive=0
  # "No limit" in cgroup v1 is a number near 2^63: anything above the machine's memory is no limit.
  local total_kb
  total_kb=$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)
  (( limit / 1024 >= total_kb )) && return 0
  local free=$(( limit - usage + inactive ))
  (( free < 0 )) && free=0
  echo $(( free / 1048576 ))
}

# MemAvailable, or less when the cgroup's limit leaves less.
vx_available_mb() {
  local mb cg
  mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  cg=$(vx_cgroup_headroom_mb)
  if [ -n "$cg" ] && (( cg < mb )); then
    mb=$cg
  fi
  echo "$mb"
}

# VX_JOBS when set; else as many jobs as there are cores and as the available memory holds, at least one.
vx_jobs() {
  if [ -n "${VX_JOBS:-}" ]; then
    echo "$VX_JOBS"
    return
  fi
  local cores jobs
  cores=$(nproc)
  jobs=$(( $(vx_available_mb) / VX_COMPILE_PEAK_MB ))
  (( jobs > cores )) && jobs=$cores
  (( jobs < 1 )) && jobs=1
  echo "$jobs"
}

# How many record-heavy units (the vx_records job pool) may compile at once: VX_RECORD_JOBS when set,
# else as many as half the available memory holds, at least one and never more than the job count.
vx_record_jobs() {
  local jobs=$1
  if [ -n "${VX_RECORD_JOBS:-}" ]; then
    echo "$VX_RECORD_JOBS"
    return
  fi
  local n=$(( $(vx_available_mb) / 2 / VX_COMPILE_PEAK_MB ))
  (( n > jobs )) && n=$jobs
  (( n < 1 )) && n=1
  echo "$n"
}

# How many links may run at once (the vx_links job pool): VX_LINK_JOBS when set, else as many as half the
# available memory holds at VX_LINK_PEAK_MB each (compiles share the rest), at least one.
vx_link_jobs() {
  if [ -n "${VX_LINK_JOBS:-}" ]; then
    echo "$VX_LINK_JOBS"
    return
  fi
  local n=$(( $(vx_available_mb) / 2 / VX_LINK_PEAK_MB ))
  (( n < 1 )) && n=1
  echo "$n"
}

# Clean clones build in other folders; without this, debug info puts the folder in every hash.
vx_ccache_env() {
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$1}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
}

# vx_configure_test ROOT BUILD SANITIZE RECORD_JOBS [cmake arguments...]
# -O1 with line tables: the record descriptors instantiate large readers and writers, which -O2 with
# sanitizers and full debug info takes many minutes per file to compile; traces still name every line.
vx_configure_test() {
  local root=$1 build=$2 sanitize=$3 record_jobs=$4
  shift 4
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DVX_SANITIZE="$sanitize" -DVX_BUILD_TESTS=ON -DVX_BUILD_BENCH=OFF -DVX_RECORD_JOBS="$record_jobs" \
        -DVX_LINK_JOBS="$(vx_link_jobs)" \
        -DVX_WERROR="${VX_WERROR:-OFF}" "$@"
}
