# The drawing workspace, three pairs in one run: one front view of a plate with 200 holes projected through
# the projection job (its evaluation cached) against the kernel's hidden-line projection of the same body
# alone, target 1.25× or less; a steady canvas frame with 1,000 dimensions (hover, painters, adapter)
# against a bare ImGui frame of the same items (its census), target 1.5× or less; the four standard views of that plate
# projected side by side in one job against one job after another, target 0.6× or less.
vx_bench(NAME vx_drawing_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/drawing_bench.cpp"
         DEPS vx_gui_drawing vx_app vx_features vx_kernel_bridge vx_pennox_theme vx_pennox_core)
