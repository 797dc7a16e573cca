# The profile-choice overlay of an extrusion's dialog over a sketch of 100 circles: a steady frame (pointer
# still, the overlay replayed from its cache) beside appending the same triangles to a bare ImGui draw
# list, target 1.2 times or less; a frame that rebuilds it (the camera turning) is reported beside.
vx_bench(NAME vx_profile_overlay_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/profile_overlay_bench.cpp"
         DEPS vx_gui_dialogs vx_app vx_features vx_pennox_theme vx_pennox_core)
