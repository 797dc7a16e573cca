# One frame of the 3D sketch view while a point in the middle of the solve benchmark's 300-point chain is
# dragged (the pick, the drag with its solve holding the point, the hover, the overlay's shapes), beside
# the bare solve with that point pinned, in timed pairs; the target is 1.3 times the solve or less.
vx_bench(NAME vx_sketch3d_drag_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/sketch3d_drag_bench.cpp"
         DEPS vx_gui_sketch3d vx_app vx_pennox_theme vx_pennox_core vx_features)
