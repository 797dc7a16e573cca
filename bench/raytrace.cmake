# Path tracer: our hierarchy's closest-hit traversal beside Embree 3 (rtcIntersect1) on the same million
# triangles and rays, and 512 x 512 samples per second on the processor and the graphics card.
vx_bench(NAME vx_raytrace_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/raytrace_bench.cpp" DEPS vx_raytrace embree)
