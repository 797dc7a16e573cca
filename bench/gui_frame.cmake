# The window's whole frame (chrome, tabs, menus' anchors, status readouts, panes and the view slot)
# against a bare ImGui frame of the same items (a census of ours), both without a renderer; the target is
# 2× or less, 3× or less for a frame that takes the extra pass.
vx_bench(NAME vx_gui_frame_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_frame_bench.cpp"
         DEPS vx_gui_frame vx_app vx_pennox_theme vx_pennox_core)
