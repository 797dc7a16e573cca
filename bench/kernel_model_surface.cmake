# Modelling unit: a Form body of a few hundred patches to a solid (interpolation on worker threads, sewing,
# solids), beside the same interpolations run one after the other on one thread.
vx_bench(NAME vx_kernel_model_surface_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/kernel_model_surface.cpp"
         DEPS vx_kernel_model vx_occt)
