# The framework's widgets: a frame of 500 of them (menu rows, command items, icon-and-text buttons, labels)
# against a frame of 500 stock ImGui buttons and labels, both without a renderer; the target is 2× or less.
vx_bench(NAME vx_pennox_widgets_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/pennox_widgets_bench.cpp"
         DEPS vx_pennox_widgets vx_pennox_theme vx_pennox_core)
