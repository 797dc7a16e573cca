# Sweep family through the adapter (encoding, kernel lock, bound call, face history, origins) against the
# plain kernel calls that build the same solids, in the same run: sweep, loft and modelled thread.
vx_bench(NAME vx_kernel_sweeps_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/kernel_sweeps.cpp"
         DEPS vx_kernel_adapter vx_kernel_bridge vx_kernel_model vx_occt)
