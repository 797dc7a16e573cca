# The window's frames while a large pattern called from outside rebuilds on its thread: the mean and
# longest frame, the frames drawn and the rebuild's duration.
vx_bench(NAME vx_rebuild_frame_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/rebuild_frame_bench.cpp"
         DEPS vx_gui_frame vx_tools vx_app vx_pennox_theme vx_pennox_core)
