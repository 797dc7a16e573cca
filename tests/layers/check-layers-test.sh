#!/usr/bin/env bash
# Tests of scripts/check-layers.sh on a small tree of modules made here, and on a copy of the real tree
# with an upward include planted in it. Each case starts from the clean fixture, changes it, and says
# whether the check must pass and what it must print.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
check="$repo/scripts/check-layers.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# base <- mid (private: priv, tests: kit) <- nest/top <- core (sub-folders high, low, side) <- apps/prog
make_fixture() {
  local t=$1
  mkdir -p "$t"/libs/{base,priv,kit,mid/tests,nest/top,core/high,core/low,core/side,core/tests} "$t"/apps/prog/tests
  echo 'vx_module(NAME vx_base)' >"$t/libs/base/CMakeLists.txt"
  echo 'vx_module(NAME vx_priv DEPS vx_base)' >"$t/libs/priv/CMakeLists.txt"
  echo 'vx_module(NAME vx_kit)' >"$t/libs/kit/CMakeLists.txt"
  printf '# the middle\nvx_module(NAME vx_mid DEPS vx_base fmt::fmt  # not ours\n          PRIVATE_DEPS vx_priv\n          TEST_DEPS vx_kit)\n' \
    >"$t/libs/mid/CMakeLists.txt"
  echo 'vx_module(NAME vx_top DEPS vx_mid)' >"$t/libs/nest/top/CMakeLists.txt"
  echo 'vx_module(NAME vx_core DEPS vx_top PRIVATE_DEPS Threads::Threads TEST_DEPS vx_kit)' >"$t/libs/core/CMakeLists.txt"
  printf 'high\nlow side  # side by side\n' >"$t/libs/core/LAYERS"
  cat >"$t/apps/prog/CMakeLists.txt" <<'EOF'
add_library(prog_core STATIC cli.cpp)
target_link_libraries(prog_core PUBLIC vx_core PRIVATE fmt::fmt)
add_executable(prog main.cpp)
target_link_libraries(prog PRIVATE prog_core)
vx_test(NAME prog_tests SOURCES tests/a.cpp DEPS prog_core vx_kit)
EOF
  echo '#pragma once' >"$t/libs/base/a.hpp"
  echo '#include <vector>' >"$t/libs/priv/p.hpp"
  echo '#pragma once' >"$t/libs/kit/k.hpp"
  printf '#pragma once\n#include "base/a.hpp"\n' >"$t/libs/mid/m.hpp"
  printf '#include "mid/m.hpp"\n#include "priv/p.hpp"\n' >"$t/libs/mid/m.cpp"
  printf '#include "mid/m.hpp"\n#include "kit/k.hpp"\n' >"$t/libs/mid/tests/m_test.cpp"
  printf '#include "mid/m.hpp"\n#include "nest/top/t.hpp"\n' >"$t/libs/nest/top/t.hpp"
  printf '#include "core/low/l.hpp"\n#include "core/side/s.hpp"\n#include "core/high/h.hpp"\n' >"$t/libs/core/loose.cpp"
  printf '#include "core/low/l.hpp"\n#include "core/side/s.hpp"\n#include "nest/top/t.hpp"\n' >"$t/libs/core/high/h.cpp"
  printf '#include "base/a.hpp"\n#include "core/low/other.hpp"\n' >"$t/libs/core/low/l.hpp"
  echo '#include "core/high/h.hpp"' >"$t/libs/core/tests/c_test.cpp"
  echo '#include "cli.hpp"' >"$t/apps/prog/main.cpp"
  printf '#include "cli.hpp"\n#include "core/high/h.hpp"\n#include "base/a.hpp"\n' >"$t/apps/prog/cli.cpp"
  printf '#include "kit/k.hpp"\n' >"$t/apps/prog/tests/a.cpp"
}

failures=0
# check_case NAME EXPECTED_STATUS EXPECTED_TEXT CHANGE...: CHANGE runs in the fixture's root.
check_case() {
  local name=$1 want=$2 text=$3
  shift 3
  local t="$scratch/$name"
  make_fixture "$t"
  (cd "$t" && eval "$@")
  local out status
  out=$(bash "$check" "$t" 2>&1)
  status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: status $status (wanted $want), wanted \"$text\" in:"
    sed 's/^/    /' <<<"$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

add() { printf '%s\n' "$2" >>"$1"; }

check_case clean 0 "every include declared; sub-folders ordered in libs/core" true
check_case upward 1 'libs/base/a.hpp:2: "mid/m.hpp": vx_mid stands above vx_base' \
  'add libs/base/a.hpp "#include \"mid/m.hpp\""'
check_case upward_from_nested 1 'libs/mid/m.hpp:3: "nest/top/t.hpp": vx_top stands above vx_mid' \
  'add libs/mid/m.hpp "#include \"nest/top/t.hpp\""'
check_case undeclared_sibling 1 'libs/priv/p.hpp:2: "kit/k.hpp": vx_priv includes vx_kit, which it does not declare' \
  'add libs/priv/p.hpp "#include \"kit/k.hpp\""'
check_case private_deps_stay_private 1 'libs/nest/top/t.hpp:3: "priv/p.hpp": vx_top includes vx_priv, which it does not declare' \
  'add libs/nest/top/t.hpp "#include \"priv/p.hpp\""'
check_case test_deps_only_in_tests 1 'libs/mid/m.cpp:3: "kit/k.hpp": vx_mid includes vx_kit' \
  'add libs/mid/m.cpp "#include \"kit/k.hpp\""'
check_case program_tests_only_in_tests 1 'apps/prog/cli.cpp:4: "kit/k.hpp": apps/prog includes vx_kit' \
  'add apps/prog/cli.cpp "#include \"kit/k.hpp\""'
check_case program_undeclared 1 'apps/prog/main.cpp:2: "priv/p.hpp": apps/prog includes vx_priv' \
  'add apps/prog/main.cpp "#include \"priv/p.hpp\""'
check_case subfolder_upward 1 'libs/core/low/l.hpp:3: "core/high/h.hpp": core/high stands above core/low' \
  'add libs/core/low/l.hpp "#include \"core/high/h.hpp\""'
check_case subfolder_beside 1 'libs/core/side/s.hpp:1: "core/low/l.hpp": core/low stands beside core/side' \
  'add libs/core/side/s.hpp "#include \"core/low/l.hpp\""'
check_case subfolder_not_ordered 1 'libs/core/high/h.cpp:4: "core/extra/e.hpp": core/extra is on no line' \
  'add libs/core/high/h.cpp "#include \"core/extra/e.hpp\""'
check_case no_order_declared 0 "no module orders its sub-folders" \
  'rm libs/core/LAYERS; add libs/core/low/l.hpp "#include \"core/high/h.hpp\""'
check_case cycle 1 'libs/base/CMakeLists.txt: vx_base depends on itself through its dependencies' \
  'echo "vx_module(NAME vx_base DEPS vx_top)" >libs/base/CMakeLists.txt'

# The real tree's declarations, with one upward include planted in a copy.
real="$scratch/real"
mkdir -p "$real"
(cd "$repo" && git ls-files -z -- libs apps | grep -zE '(CMakeLists\.txt|LAYERS|\.(hpp|cpp|h))$' |
  xargs -0 cp --parents -t "$real")
out=$(bash "$check" "$real" 2>&1)
if [ $? != 0 ]; then
  echo "FAIL real tree: the unchanged copy does not pass:"
  sed 's/^/    /' <<<"$out"
  failures=$((failures + 1))
else
  echo "ok   real_tree_passes"
fi
printf '#include "app/state/app_state.hpp"\n' >>"$real/libs/record/codec.hpp"
out=$(bash "$check" "$real" 2>&1)
if [ $? != 1 ] || ! grep -qF '"app/state/app_state.hpp": vx_app stands above vx_record' <<<"$out"; then
  echo "FAIL real tree: the planted include is not reported:"
  sed 's/^/    /' <<<"$out"
  failures=$((failures + 1))
else
  echo "ok   real_tree_planted_upward_include"
fi

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
