#!/usr/bin/env bash
# Runs the benchmark programs behind the performance figures once each, one at a time, and prints each
# program's rows and pair lines with the machine's load before and after it (the tables of
# docs/testing.md, "Benchmarks"). Builds nothing: the argument is a Release bench build directory, e.g. build/bench.
# The window benches run under xvfb-run when there is no display.
set -uo pipefail
build=${1:?usage: scripts/measure-figures.sh BENCH_BUILD_DIR}
bin=$build/bench

# run PROGRAM FILTER [gui]
run() {
  local program=$1 filter=$2 wrap=()
  if [ "${3:-}" = gui ] && [ -z "${DISPLAY:-}" ]; then wrap=(xvfb-run -a -s '-screen 0 1280x800x24'); fi
  echo "== $program --benchmark_filter=$filter"
  echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ ! -x "$bin/$program" ]; then
    echo "not built: $bin/$program"
    return
  fi
  # Google Benchmark's header (machine, caches, its own load line) left out; rows, errors and pair lines kept.
  "${wrap[@]}" "$bin/$program" --benchmark_filter="$filter" --benchmark_color=false 2>&1 |
    grep -v -E '^(Run on |CPU Caches:|  L[123] |Load Average:|\*\*\*|-{20})'
  echo "exit ${PIPESTATUS[0]}"
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
}

# 1 and 9: the beam's optimisation idle and beside busy processes, the one-thread chain, the results view.
run vx_simulation_bench 'BM_ResultDisplay|BM_SkinStoresBesideField|BM_BeamOptimisation|BM_OneThreadChain|BM_MeshingStopToIdle'
# 2: the PCG solve at 0.42 M DOF idle and under load, ccx on the same deck, the direct solve's estimate
# (0.42 M) and refusal (2.69 M).
run vx_quorlax_solver_bench 'BM_(Direct|Pcg|PcgUnderLoad|PcgUnderLoadOneSession|CalculiX)/0|BM_Direct/1'
# 3: the volume mesher beside TetGen and HXT, one thread and all cores.
run vx_quorlax_mesher_bench '.'
# 4: a closed profile beside libslvs.
run sketch_solve 'BM_Pair_ClosedProfile100'
# 5: the display mesh and the flat faces beside OCCT's mesher.
run vx_kernel_model_mesh_bench 'BM_DisplayMeshRatio|BM_FlatFaceMeshRatio'
# 6: control calls beside a bare echo; the headless ping beside a bare program.
run vx_control_bench 'TcpCallPaired|HttpCallPaired'
run vextrel_cli_bench 'BM_CliHeadlessPingPaired'
# 7: the naming data beside bare OCCT; the touching pattern and the fillet beside OCCT.
run vx_features_bench 'BM_FeatureOverheadRatio'
run vx_features_modify_bench 'BM_FilletGroupsRatio|BM_LinearPatternRatio/touching:1'
# 8: the shaded frame beside bare GL, widgets, the window frame and the ribbon beside bare ImGui.
run vx_render_gl_bench 'ShadedFrame' gui
run vx_pennox_widgets_bench 'BM_WidgetFrame' gui
run vx_gui_frame_bench 'BM_WindowFrame/extra_pass:[01]' gui
run vx_ribbon_bench 'BM_SolidRibbon/measured:0' gui
# The window's frames while a pattern rebuilds on its thread; the window at rest beside a bare GLFW window.
run vx_rebuild_frame_bench '.'
run vextrel_idle_bench '.'
# 9: the STEP read with the parallel repair beside the plain read (its floor: read_s).
run vx_kernel_exchange_bench 'BM_ReadParallelRepairRatio'
# 10: pick and hover beside Embree.
run vx_interaction_bench 'BM_PickAndHoverBesideEmbree'
# 11: the file dialog's listing and frames, the drawing's dimensions frame and its views, each beside its bare form.
run vx_file_dialog_bench '.'
run vx_drawing_bench '.'
