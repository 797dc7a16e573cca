# The Appearances window: one frame of a 2,000-entry library under the filter "a" (every category open)
# against a bare ImGui list of the same headers and selectables in a scroll area, both without a
# renderer; the target is 1.5× or less.
vx_bench(NAME vx_render_panels_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/render_panels_bench.cpp"
         DEPS vx_gui_render vx_app vx_materials vx_pennox_theme vx_pennox_core)
