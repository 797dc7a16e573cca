# Topology optimisation: iterations of the 3D cantilever at 30 x 10 x 10, 60 x 20 x 20 and 120 x 40 x 40 cells,
# by the PCG (the smallest also by the direct method), with the same solves replayed through the solver alone in
# the same run (the optimiser's own overhead); a bar's density filter of a wide radius refused before it is
# built (time, peak, the size and the memory), and a narrow one's peak beside its estimate.
vx_bench(NAME vx_quorlax_topopt_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/quorlax_topopt_bench.cpp"
         DEPS vx_quorlax_topopt vx_quorlax_solver)
