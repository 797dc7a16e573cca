# The browser pane: one frame of a 2,000-feature tree against a bare ImGui tree of the same rows
# (TreeNodeEx and Selectable), both without a renderer; the target is 2× or less.
vx_bench(NAME vx_gui_browser_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_browser_bench.cpp"
         DEPS vx_gui_browser vx_app vx_pennox_theme vx_pennox_core)
