# The touch tool sheet open on the solid tools with a search typed, against a bare ImGui frame of the
# same cards (target 1.5× or less); the help sheet of the sweep against a bare draw list of its shapes
# (target 1.3× or less). Both without a renderer.
vx_bench(NAME vx_menus_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/menus_bench.cpp"
         DEPS vx_gui_menus vx_gui_kit vx_app vx_pennox_icons vx_pennox_theme vx_pennox_core)
