# The drawing workspace: one front view of a plate with 200 holes projected through the projection job
# (its evaluation cached) against the kernel's hidden-line projection of the same body alone, in pairs;
# the target is 1.25× or less.
vx_bench(NAME vx_drawing_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/drawing_bench.cpp"
         DEPS vx_app vx_features vx_kernel_bridge)
