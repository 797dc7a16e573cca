# Simulation workspace: the results view of a solved 50,000-element T10 study beside its nodal field and
# a copy of its skin (target 1.5x), and the VTU file beside the base64 blocks of its arrays (target 1.2x),
# each pair alternated in one run; a beam's topology optimisation through its job, 40 iterations idle (target
# 10 s) and beside one busy process per core (target 1.5x idle).
vx_bench(NAME vx_simulation_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/simulation_bench.cpp"
         DEPS vx_app vx_quorlax_solver vx_quorlax_core vx_jobs TBB::tbb)
