# Sketch geometry benchmarks: crossings of every pair among mixed curves, and the trim, break and
# extend tools on a sketch of 500 entities.
vx_bench(NAME sketch_geometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/sketch_geometry.cpp DEPS vx_sketch)
