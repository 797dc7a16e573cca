# One whole window frame of the Assembly workspace showing 10,000 and 100,000 components of one part:
# what a frame costs beside the scene's drawing (labels, the registry, panes), without a renderer.
vx_bench(NAME vx_assembly_view_frame_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/assembly_view_frame_bench.cpp"
         DEPS vx_gui_frame vx_app vx_features vx_pennox_theme vx_pennox_core)
