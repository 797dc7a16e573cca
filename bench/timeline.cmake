# The timeline bar: one frame of a 300-feature timeline under the part view against a bare ImGui row of
# 300 icon buttons, both without a renderer; the target is 2× or less.
vx_bench(NAME vx_timeline_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/timeline_bench.cpp"
         DEPS vx_gui_chrome vx_app vx_pennox_theme vx_pennox_core)
