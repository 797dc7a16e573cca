# The window program under Xvfb as its user meets it: frames a second over the Assembly workspace's view of
# 1 to 100,000 components, and a 120,000-step history's open (its time, the frames and a ping meanwhile,
# an MCP cancellation, a part edit under a 10,000-component assembly). bench/window_figures.sh runs its cases in turn, with the machine's load.
find_package(X11)
if(X11_FOUND AND TARGET vextrel)
  vx_bench(NAME vextrel_window_figures_bench
           SOURCES "${CMAKE_CURRENT_LIST_DIR}/vextrel_window_figures_bench.cpp" "${CMAKE_CURRENT_LIST_DIR}/x_pointer.cpp"
           DEPS vx_control vx_testing vx_persist vx_features X11::X11)
  add_dependencies(vextrel_window_figures_bench vextrel)
  target_compile_definitions(vextrel_window_figures_bench PRIVATE VX_VEXTREL_EXE="$<TARGET_FILE:vextrel>")
endif()
