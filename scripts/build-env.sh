# Sourced by the build scripts: how many jobs to run and how the test build is configured.

# Peak memory of the heaviest compile of the test build, in MB, as scripts/measure-compiles.sh last
# measured it (with some margin). Every job is given this much of the available memory.
: "${VX_COMPILE_PEAK_MB:=2500}"

vx_available_mb() {
  awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo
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
        -DVX_WERROR="${VX_WERROR:-OFF}" "$@"
}
