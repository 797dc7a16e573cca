# Freeform subdivision: a 5,000-face cage to level 3 with its display mesh, beside OpenSubdiv's CPU
# refinement and limit evaluation of the same cage in the same run.
vx_bench(NAME vx_freeform_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/freeform_bench.cpp" DEPS vx_freeform vx_osd)
