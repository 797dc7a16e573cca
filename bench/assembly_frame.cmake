# One frame of a joint drive on 50 instances of a 20,000-triangle part chained by Distance mates (the
# value, the solve, the transforms-only scene update), beside the bare solve and mesh merge, in pairs.
vx_bench(NAME vx_assembly_frame_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/assembly_frame_bench.cpp"
         DEPS vx_app vx_assembly vx_tessellate)
