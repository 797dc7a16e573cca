# The part view's pick and hover on a million-triangle part (the view's input as the window runs a move,
# its hover pick among it, then the hover pass, the pointer moving one point per step) beside Embree 3's rtcIntersect1 on the same triangles and
# rays, and the first pick after a new mesh, in the same run.
vx_bench(NAME vx_interaction_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/interaction_bench.cpp"
         DEPS vx_app vx_render vx_tessellate vx_jobs embree)
