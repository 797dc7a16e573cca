# One frame of the sketch workspace while a point of a 1,000-segment chain is dragged (the drag's solve,
# every drawing pass into an ImGui draw list, no GPU), beside the bare solve with the same drag hint, in
# alternated pairs; the target is 1.3 times the solve or less.
vx_bench(NAME vx_gui_sketch_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/gui_sketch_bench.cpp"
         DEPS vx_gui_sketch vx_app vx_pennox_theme vx_pennox_core vx_sketch)
