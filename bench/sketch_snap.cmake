# Snapping in the sketcher: snap_sketch_point on a sketch of 2,000 entities beside a bare nearest
# search over the same points and polyline segments, in the same run.
vx_bench(NAME vx_sketch_snap_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/sketch_snap_bench.cpp" DEPS vx_app vx_sketch)
