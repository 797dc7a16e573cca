# One whole window frame of the Part workspace over a part of 2,500 to 120,000 features (a long history's
# file): what a frame costs as the feature list grows, without a renderer; and the control tools' report of
# its failed features.
vx_bench(NAME vx_part_view_frame_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/part_view_frame_bench.cpp"
         DEPS vx_gui_frame vx_app vx_tools vx_persist vx_pennox_theme vx_pennox_core)
