# FEM static solver: 0.5 M and 3 M DOF cantilevers through our driver (CHOLMOD and PCG) and through
# CalculiX on the same deck, with peak memory, and the bandwidth of the PCG product against a STREAM
# triad measured in the same run; a 2.3 M element block refused under an 8 GiB budget before its matrix.
vx_bench(NAME vx_quorlax_solver_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/quorlax_solver_bench.cpp"
         DEPS vx_quorlax_solver vx_cholmod)
