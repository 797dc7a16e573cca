# Volume mesher: an L-bracket of about 200 faces meshed at three sizes, beside TetGen (-q) and gmsh's
# HXT on the same surface when their programs are installed.
vx_bench(NAME vx_quorlax_mesher_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/quorlax_mesher_bench.cpp"
         DEPS vx_quorlax_mesher vx_kernel_bridge)
