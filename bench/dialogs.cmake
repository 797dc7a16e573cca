# A depth typed into the extrusion dialog of a 20-block part, commit to installed mesh, beside the warm
# evaluation of the same edit, in alternated pairs (target: ratio at most 1.5).
vx_bench(NAME vx_dialogs_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/dialogs_bench.cpp" DEPS vx_app vx_features)
