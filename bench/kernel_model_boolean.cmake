# Modelling unit: a boolean of two ~1,000-face parts through our unit and through a plain kernel fuse.
vx_bench(NAME vx_kernel_model_boolean_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/kernel_model_boolean.cpp"
         DEPS vx_kernel_model vx_occt)
