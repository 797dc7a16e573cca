# The Solid ribbon at 1280 points, fitted, against a bare ImGui row of the same tools, both without a
# renderer; the target is 2× or less. The frame that measures the ribbon anew (one extra pass) beside it.
vx_bench(NAME vx_ribbon_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/ribbon_bench.cpp"
         DEPS vx_gui_chrome vx_gui_kit vx_app vx_pennox_icons vx_pennox_theme vx_pennox_core)
