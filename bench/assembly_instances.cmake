# The memory an assembly of 10,000 and of 100,000 instances of one part takes once shown, per instance,
# and whether its scene was built or refused for want of memory.
vx_bench(NAME vx_assembly_instances_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/assembly_instances_bench.cpp"
         DEPS vx_app vx_features)
